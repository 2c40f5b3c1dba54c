// The program check (F5): the desktop's notice, its one-second pause, then the core's check of the
// text as it stands after the pause; the message in the check's colour and the line it names marked.
// The run key's check (run.ts) is shown the same way.
import { exclusive, page } from './actions';
import { announce } from './announcer';
import type { CheckMessage } from './core_types';
import type { ProgramView } from './program';

export const checkPauseMs = 1000;

export function checkProgram(view: ProgramView, pauseMs = checkPauseMs): Promise<void> {
  if (page.consoleMode) return Promise.resolve();
  return exclusive(async () => {
    checkStarted(view);
    await new Promise((resolve) => window.setTimeout(resolve, pauseMs));
    const text = view.text();
    showCheck(view, text, view.program.check(text)); // the image stands for this text now
  }, false);
}

// The notice; the pause follows.
export function checkStarted(view: ProgramView): void {
  view.editor.markErrorLine(0);
  view.message.show(view.core.checkStartedText, 'black');
}

// What the check of text said.
export function showCheck(view: ProgramView, text: string, message: CheckMessage): void {
  view.message.show(message.text, message.passed ? 'green' : 'red');
  // The line the message names, unless the text has changed under the check.
  const markLine = message.line > 0 && view.text() === text;
  if (markLine) view.editor.markErrorLine(message.line);
  // Heard, the failed line's advice comes with the outcome: a reader sees no wavy line.
  const hint = markLine ? view.core.adviseLine(view.editor.view.state.doc.line(message.line).text).hint : '';
  announce(view.core.saidWithHint(message.text.trim(), hint));
  view.editor.adviseNow();
  view.update();
}
