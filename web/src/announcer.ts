// The page's one live region: the outcomes a screen reader should say without the focus moving (the
// check, the upload, a console command, a step, the link lost or back). The message field and the step
// bar's line show the same words but stay silent, so nothing is said twice. The region is emptied and
// filled again in the next frame: the same outcome twice in a row is said twice.
export class Announcer {
  private pending: string[] = [];
  private scheduled = false;

  constructor(private readonly region: HTMLElement) {
    region.setAttribute('role', 'status');
    region.setAttribute('aria-live', 'polite');
    region.setAttribute('aria-atomic', 'true');
  }

  say(text: string): void {
    const words = text.trim();
    if (words === '') return;
    this.pending.push(words);
    if (this.scheduled) return;
    this.scheduled = true;
    this.region.textContent = '';
    requestAnimationFrame(() => {
      this.scheduled = false;
      this.region.textContent = this.pending.join('\n');
      this.pending = [];
    });
  }
}

let current: Announcer | undefined;

// The region in the page (#announcer), made once.
export function announcer(): Announcer {
  if (!current) {
    const region = document.getElementById('announcer');
    if (!region) throw new Error('the page has no #announcer');
    current = new Announcer(region);
  }
  return current;
}

export function announce(text: string): void {
  announcer().say(text);
}
