// The run key (Ctrl+Enter) and its tool button: the core checks the page's program, uploads it and
// starts it (program_run.h, through quorvel_run_program), stopping at the first step that fails; the
// page only shows each step as that step's own key shows it, and the start's words as the core gives
// them.
import { exclusive, page, setAction } from './actions';
import { announce } from './announcer';
import { checkStarted, showCheck } from './check';
import type { PageContext } from './context';
import { showMessageBox } from './dialogs';
import type { BoardSession } from './session';
import { boardTexts } from './texts';

export interface RunShown {
  starting(): void; // Старт goes to the board: what a press of Старт clears, clears
  uploadShown(): (answer: string) => Promise<void>; // as F8 shows its upload's end
}

export function startRun(ctx: PageContext, session: BoardSession, shows: RunShown): void {
  // The first thing a new pupil does is this key, often before the board's link is up: it waits.
  setAction('run', async () => {
    if (page.consoleMode) return;
    await session.openingEnded();
    return exclusive(async () => {
      let checkedText = '';
      let shown: ((answer: string) => Promise<void>) | undefined;
      await session.run({
        text: () => (checkedText = ctx.editor.text()),
        checkStarted: () => checkStarted(ctx.view),
        checked: (text, passed, line) => {
          showCheck(ctx.view, checkedText, { text, passed: passed !== 0, line });
          shown = shows.uploadShown();
        },
        notChecked: () => void showMessageBox(boardTexts.notChecked),
        uploadStarted: () => ctx.message.show(boardTexts.uploading, 'blue'),
        uploaded: (answer) => void shown?.(answer),
        starting: () => shows.starting(),
        startEnded: (text, started) => {
          ctx.message.show(text, started !== 0 ? 'green' : 'red');
          announce(text);
        },
      });
    });
  });
}
