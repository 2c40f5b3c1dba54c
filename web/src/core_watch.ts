// One watch over the page's WebAssembly core: a core that stopped (out of memory, or a fault inside
// it) answers nothing any more, whichever call meets it first (a key in the editor, the check,
// the monitor's refresh). The first such failure is reported once; the page then keeps the text and
// offers a reload that restores it (main.ts).
export class CoreWatch {
  private stopped = false;

  constructor(private readonly died: () => void) {}

  get dead(): boolean {
    return this.stopped;
  }

  // An error from anywhere: true when it is a module's failure (now reported, once).
  report(error: unknown): boolean {
    if (!isCoreFailure(error)) return false;
    if (!this.stopped) {
      this.stopped = true;
      this.died();
    }
    return true;
  }

  // A module's own word that it stopped (emscripten's onAbort).
  aborted = (what: unknown): void => {
    this.report(new WebAssembly.RuntimeError(`Aborted(${String(what)})`));
  };
}

export function isCoreFailure(error: unknown): boolean {
  return error instanceof WebAssembly.RuntimeError || (error instanceof Error && error.message.startsWith('Aborted('));
}
