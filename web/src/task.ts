// A lesson task beside the editor: opened from a file or from the ten that go with the examples (the
// "Задание" button and Ctrl+D), its title and text in a panel like the help's, its starter program put
// in as new work; "проверить задание" (Ctrl+K) judges the editor's text with the core's checker and
// lists every check, and a failed one opens the timeline on that run at the moment it failed. The
// tasks' files are the desktop's own (examples/tasks), bundled into the site, so they open offline too.
import './task.css';

import { closeOnEscape, exclusive, page, setAction } from './actions';
import { announce } from './announcer';
import type { PageContext } from './context';
import type { CheckVerdict, LessonTask, TaskVerdict } from './core_types';
import { showMessageBox } from './dialogs';
import { bindingOf } from './keys';
import { pickFileToOpen } from './pickers';
import { taskRunView } from './task_run_view';
import { taskTexts } from './task_texts';
import { messages } from './texts';
import { closeMenu, menuKey, openMenuUnder } from './tool_menu';

// Every lesson task's address in the built site, by its name, in the examples' order.
const lessonTaskUrls: [string, string][] = Object.entries(
  import.meta.glob('../../examples/tasks/[0-9]*.task', { query: '?url', import: 'default', eager: true }) as Record<
    string,
    string
  >,
)
  .map(([path, url]): [string, string] => [path.slice(path.lastIndexOf('/') + 1), url])
  .sort(([a], [b]) => a.localeCompare(b));

const taskFiles = { description: taskTexts.fileFilter, extension: '.task', id: 'tasks' };

async function fetchBytes(url: string): Promise<Uint8Array> {
  const answer = await fetch(url);
  if (!answer.ok) throw new Error(url);
  return new Uint8Array(await answer.arrayBuffer());
}

function element<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== undefined) made.textContent = text;
  return made;
}

export interface LessonTaskFile {
  file: string;
  title: string; // the task's own, or its file's name where it cannot be read
  read: () => Promise<Uint8Array>;
}

let lessonList: Promise<LessonTaskFile[]> | undefined;

// The lessons' tasks in their order, by their titles (read from their files at the first call): the
// task menu's and the side list's.
export function lessonTasks(core: PageContext['core']): Promise<LessonTaskFile[]> {
  lessonList ??= Promise.all(
    lessonTaskUrls.map(async ([file, url]) => {
      const read = () => fetchBytes(url);
      try {
        const task = new core.LessonTask(await read());
        const title = task.errors().length === 0 ? task.title() : file;
        task.delete();
        return { file, title, read };
      } catch {
        return { file, title: file, read };
      }
    }),
  );
  return lessonList;
}

// Opens a lesson task as its menu does, once the tasks' part started.
export let openLessonTask: ((lesson: LessonTaskFile) => Promise<void>) | undefined;

// The menu under the tool button: a file of the user's choosing first, then the lessons' tasks by
// their titles (read from their files when the menu first opens).
class TaskMenu {
  readonly menu: HTMLElement;
  private items: HTMLButtonElement[] = [];
  private filled: Promise<void> | undefined;

  constructor(
    private readonly button: HTMLButtonElement,
    private readonly ctx: PageContext,
    private readonly open: (source: { file: string; read: () => Promise<Uint8Array> } | 'chooser') => Promise<void>,
  ) {
    this.menu = element('div', 'example-menu task-menu');
    this.menu.id = 'task-menu';
    this.menu.setAttribute('role', 'menu');
    this.menu.setAttribute('aria-label', taskTexts.menu);
    this.menu.hidden = true;
    this.menu.addEventListener('keydown', (e) => this.menuKey(e));
    this.menu.addEventListener('focusout', (e) => {
      if (!this.menu.contains(e.relatedTarget as Node | null)) this.close(false);
    });
    button.setAttribute('aria-haspopup', 'menu');
    button.setAttribute('aria-controls', this.menu.id);
    button.setAttribute('aria-expanded', 'false');
    button.after(this.menu);
  }

  async show(): Promise<void> {
    if (page.consoleMode || page.busy || page.modalOpen) return;
    if (!this.menu.hidden) return this.close(true);
    await (this.filled ??= this.fill());
    openMenuUnder(this.button, this.menu, this.items);
  }

  private async fill(): Promise<void> {
    const item = (text: string, action: () => Promise<void>) => {
      const made = element('button', undefined, text);
      made.type = 'button';
      made.setAttribute('role', 'menuitem');
      made.tabIndex = -1;
      made.addEventListener('click', () => {
        this.close(false);
        void action();
      });
      this.menu.append(made);
      this.items.push(made);
    };
    item(taskTexts.fromFile, () => this.open('chooser'));
    const lessons = element('div', 'task-menu-lessons');
    lessons.setAttribute('role', 'separator');
    lessons.setAttribute('aria-label', taskTexts.lessons);
    this.menu.append(lessons);
    for (const lesson of await lessonTasks(this.ctx.core)) item(lesson.title, () => this.open(lesson));
  }

  private close(backToEditor: boolean): void {
    if (closeMenu(this.button, this.menu) && backToEditor) this.ctx.editor.focus();
  }

  private menuKey(e: KeyboardEvent): void {
    menuKey(e, this.items, () => this.close(true));
  }
}

// The panel: the task's title and text, the check button, and the last verdict's list.
class TaskPanel {
  private readonly title: HTMLElement;
  private readonly text: HTMLElement;
  private readonly outcome: HTMLElement;
  private readonly list: HTMLOListElement;

  constructor(
    readonly panel: HTMLElement,
    checkButton: HTMLButtonElement,
    private readonly toLine: (line: number) => void,
    private readonly showCheck: (index: number, check: CheckVerdict) => void,
  ) {
    this.title = element('h2', 'task-title');
    this.title.id = 'task-title';
    this.text = element('div', 'task-text');
    this.text.tabIndex = 0;
    this.text.setAttribute('role', 'document');
    this.text.setAttribute('aria-label', taskTexts.text);
    this.outcome = element('div', 'task-outcome');
    this.list = element('ol', 'task-checks');
    this.list.setAttribute('aria-label', taskTexts.checks);
    this.list.hidden = true;
    panel.setAttribute('aria-label', taskTexts.panel);
    panel.append(this.title, this.text, checkButton, this.outcome, this.list);
    panel.hidden = true;
  }

  showTask(task: LessonTask): void {
    this.title.textContent = task.title();
    this.text.textContent = task.text().join('\n');
    this.text.scrollTop = 0;
    this.outcome.replaceChildren();
    this.list.replaceChildren();
    this.list.hidden = true;
    this.panel.hidden = false;
  }

  showVerdict(verdict: TaskVerdict): void {
    this.outcome.replaceChildren();
    this.list.replaceChildren();
    if (!verdict.program.passed) {
      this.outcome.dataset.colour = 'red';
      const said = element('p', undefined, `${taskTexts.programFailed} ${verdict.program.text.trim()}`);
      this.outcome.append(said);
      const line = verdict.program.line;
      if (line > 0) {
        const go = element('button', 'task-link', taskTexts.toLine(line));
        go.type = 'button';
        go.addEventListener('click', () => this.toLine(line));
        this.outcome.append(go);
      }
    } else {
      this.outcome.dataset.colour = verdict.allPassed ? 'green' : 'red';
      this.outcome.append(element('p', undefined, verdict.said));
    }
    verdict.checks.forEach((check, index) => this.list.append(this.item(check, index)));
    this.list.hidden = verdict.checks.length === 0;
  }

  private item(check: CheckVerdict, index: number): HTMLLIElement {
    const item = element('li', check.passed ? 'task-check passed' : 'task-check failed');
    const head = element('p', 'task-check-head');
    head.append(element('span', 'task-sign', check.passed ? '✓' : '✗'), ` ${check.number}. ${check.message}`);
    item.append(head);
    if (!check.passed) {
      item.append(element('p', 'task-detail', taskTexts.expected + check.expected));
      const seen = taskTexts.seen + check.seen + (check.reached ? taskTexts.boardTime(check.atText) : '');
      item.append(element('p', 'task-detail', seen));
      if (check.reached) {
        const show = element('button', 'task-link', taskTexts.onTimeline);
        show.type = 'button';
        show.setAttribute('aria-label', taskTexts.showCheck(check.number));
        show.addEventListener('click', () => this.showCheck(index, check));
        item.append(show);
      }
    }
    return item;
  }
}

export function startTask(ctx: PageContext): void {
  const { core, view, files } = ctx;
  const panelElement = document.getElementById('task-panel');
  const toolButton = ctx.buttons.get('openTask');
  if (!panelElement || !toolButton) throw new Error('the page has no task panel');
  let task: LessonTask | undefined;

  const checkButton = element('button', 'task-check-button', taskTexts.checkCaption);
  checkButton.type = 'button';
  const key = bindingOf('checkTask');
  checkButton.title = key ? `${taskTexts.check} ( ${key.label} )` : taskTexts.check;
  checkButton.setAttribute('aria-label', taskTexts.check);
  if (key) checkButton.setAttribute('aria-keyshortcuts', key.aria);
  checkButton.addEventListener('mousedown', (e) => e.preventDefault());
  checkButton.addEventListener('click', () => void check());

  const showCheck = (index: number, check: CheckVerdict) => {
    if (task) taskRunView()?.show(task, index, check);
  };
  const toLine = (line: number) => {
    const doc = view.editor.view.state.doc;
    if (line > doc.lines) return;
    view.editor.view.dispatch({ selection: { anchor: doc.line(line).from }, scrollIntoView: true });
    view.editor.focus();
  };
  const panel = new TaskPanel(panelElement, checkButton, toLine, showCheck);
  closeOnEscape(panelElement, toolButton, () => (panelElement.hidden = true));

  // A task read whole or not at all: a file with errors leaves the task, the panel and the text as
  // they were.
  const open = async (source: { file: string; read: () => Promise<Uint8Array> } | 'chooser') => {
    if (page.consoleMode) return;
    let chosen = source === 'chooser' ? undefined : source;
    if (source === 'chooser') {
      try {
        const picked = await pickFileToOpen(undefined, taskFiles);
        if (picked) chosen = { file: picked.name, read: picked.read };
      } catch {
        await showMessageBox(messages.cannotOpen(`*${taskFiles.extension}`));
        return;
      }
    }
    if (!chosen) return;
    let read: LessonTask;
    try {
      read = new core.LessonTask(await chosen.read());
    } catch {
      await showMessageBox(messages.cannotOpen(chosen.file));
      return;
    }
    const errors = read.errors();
    if (errors.length > 0) {
      read.delete();
      const text = taskTexts.badFile(chosen.file, errors);
      view.message.show(errors[0] ?? '', 'red');
      await showMessageBox(text);
      view.editor.focus();
      return;
    }
    const starter = read.starter();
    if (starter !== '' && !(await files.mayDiscardText())) {
      read.delete();
      view.editor.focus();
      return;
    }
    task?.delete();
    task = read;
    taskRunView()?.back();
    panel.showTask(task);
    if (starter !== '') {
      view.textReplaced();
      view.editor.setText(core.editorText(starter));
      view.message.clear();
      view.program.madeNew(view.text());
      view.fileHandle = undefined;
      view.update();
    }
    view.editor.focus();
  };

  const check = () =>
    exclusive(async () => {
      if (page.consoleMode) return;
      if (!task) {
        view.message.show(taskTexts.noTask, 'red');
        announce(taskTexts.noTask);
        return;
      }
      panelElement.hidden = false;
      view.editor.markErrorLine(0);
      const verdict = task.check(view.text());
      panel.showVerdict(verdict);
      const failedIndex = verdict.checks.findIndex((c) => c.reached && !c.passed);
      const shownFailure = verdict.checks[failedIndex];
      view.message.show(verdict.brief, verdict.allPassed ? 'green' : 'red');
      announce(verdict.said);
      if (!verdict.program.passed && verdict.program.line > 0) view.editor.markErrorLine(verdict.program.line);
      if (shownFailure) taskRunView()?.show(task, failedIndex, shownFailure);
      else taskRunView()?.back();
    }, false);

  // The help's list of the page's keys names the check's too, as the tool bar's hints name the others.
  const keyItem = element('li', undefined, checkButton.title);
  document.getElementById('help-keys')?.append(keyItem);

  openLessonTask = open;
  const menu = new TaskMenu(toolButton, ctx, open);
  setAction('openTask', () => menu.show());
  setAction('checkTask', check);
}
