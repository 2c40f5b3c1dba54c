// The caret blinks as CodeMirror's does (shown, then hidden, half of 1.2 s each; shown again at once
// when it moves or the editor takes the focus), by a class a timer switches, not by CodeMirror's CSS
// animation. That animation is of opacity, which Chromium runs on the compositor: stepped as it is, it
// still had the compositor draw sixty frames a second, the whole time the editor held the focus, for
// the two changes a blink shows. A timer wakes the page only at the changes. As desktop carets do, it
// stops blinking, shown, a few seconds after it last moved: a page left open in a lesson does not keep
// the browser drawing two frames a second for a caret nobody is looking at.
import { ViewPlugin, type EditorView, type ViewUpdate } from '@codemirror/view';

export const caretHalfBlinkMs = 600;
export const caretBlinksForMs = 5000;
export const caretHiddenClass = 'caret-hidden';

export const caretBlink = ViewPlugin.fromClass(
  class {
    private timer: ReturnType<typeof setInterval> | undefined;

    constructor(private readonly view: EditorView) {
      this.restart();
    }

    update(u: ViewUpdate): void {
      if (u.selectionSet || u.docChanged || u.focusChanged) this.restart();
    }

    destroy(): void {
      this.stop();
    }

    private layer(): Element | null {
      return this.view.scrollDOM.querySelector(':scope > .cm-cursorLayer');
    }

    private stop(): void {
      if (this.timer !== undefined) clearInterval(this.timer);
      this.timer = undefined;
      this.layer()?.classList.remove(caretHiddenClass);
    }

    private restart(): void {
      this.stop();
      if (!this.view.hasFocus) return;
      let halves = 0;
      this.timer = setInterval(() => {
        if (++halves * caretHalfBlinkMs > caretBlinksForMs) this.stop();
        else this.layer()?.classList.toggle(caretHiddenClass);
      }, caretHalfBlinkMs);
    }
  },
);
