// Console mode (F10): the editor gives its place to the console, a text box where each line after '>'
// goes to the board when Enter is pressed; the core reads the line, runs the transaction and words the
// outcome, as for the desktop's console. The outcomes are also said through the page's live region.
// Up and Down recall the session's commands into the '>' line.
import { consoleModeWatchers, exclusive, page, setAction } from './actions';
import { announce } from './announcer';
import type { PageContext } from './context';
import type { BoardSession } from './session';
import { boardTexts } from './texts';

// The session's commands, oldest first, for Up and Down.
export class ConsoleHistory {
  private readonly commands: string[] = [];
  private position = 0; // commands.length: past the newest

  add(command: string): void {
    if (command.trim() !== '' && this.commands[this.commands.length - 1] !== command) this.commands.push(command);
    this.position = this.commands.length;
  }
  older(): string | undefined {
    if (this.position === 0) return undefined;
    return this.commands[--this.position];
  }
  newer(): string | undefined {
    if (this.position >= this.commands.length) return undefined;
    ++this.position;
    return this.position === this.commands.length ? '' : this.commands[this.position];
  }
  restart(): void {
    this.position = this.commands.length;
  }
}

export function startConsole(ctx: PageContext, session: BoardSession): void {
  const box = document.createElement('textarea');
  box.id = 'console';
  box.spellcheck = false;
  box.setAttribute('aria-label', boardTexts.consoleName);
  box.value = boardTexts.consoleHeader.join('\n');
  box.setAttribute('aria-description', boardTexts.consoleDescription);
  ctx.slots.console.append(box);
  const history = new ConsoleHistory();

  const lines = () => box.value.split('\n');
  const lastLine = () => lines()[lines().length - 1];
  const toEnd = () => {
    box.selectionStart = box.selectionEnd = box.value.length;
    box.scrollTop = box.scrollHeight;
  };
  const setLastLine = (text: string) => {
    const all = lines();
    all[all.length - 1] = text;
    box.value = all.join('\n');
    toEnd();
  };
  const caretOnLastLine = () => box.selectionStart > box.value.lastIndexOf('\n');

  const runLine = () =>
    exclusive(async () => {
      const line = lastLine();
      if (line.startsWith('>')) history.add(line.slice(1));
      const answer = await session.consoleLine(line);
      if (answer === undefined) return;
      if (answer === '\f') {
        box.value = boardTexts.consoleHeaderCleared.join('\n');
        toEnd();
        return;
      }
      box.value += (answer ? '\n' + answer : '') + '\n>';
      if (answer) announce(answer);
      toEnd();
    });

  box.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.shiftKey && !e.ctrlKey && !e.altKey) {
      e.preventDefault();
      // A nested transaction would break the awaited reply: an Enter meanwhile is dropped.
      if (!e.repeat) void runLine();
      return;
    }
    if (e.shiftKey || e.ctrlKey || e.altKey || page.busy) return;
    if (!['ArrowUp', 'ArrowDown', 'Escape'].includes(e.key)) return;
    if (!caretOnLastLine() || !lastLine().startsWith('>')) return;
    e.preventDefault();
    if (e.key === 'Escape') {
      history.restart();
      setLastLine('>');
      return;
    }
    const command = e.key === 'ArrowUp' ? history.older() : history.newer();
    if (command !== undefined) setLastLine('>' + command);
  });

  setAction('console', () => {
    if (page.busy) return;
    page.consoleMode = !page.consoleMode;
    ctx.slots.editorArea.hidden = page.consoleMode;
    ctx.slots.step.hidden = page.consoleMode;
    ctx.slots.console.hidden = !page.consoleMode;
    for (const watcher of consoleModeWatchers) watcher(page.consoleMode);
    if (page.consoleMode) {
      box.focus();
      toEnd();
    } else {
      ctx.editor.focus();
    }
  });
}
