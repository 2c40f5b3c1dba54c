// A lesson task beside the editor: opened from a file or from the ten that go with the examples (the
// "Задание" button and Ctrl+D), its title and text in a panel like the help's, its starter program put
// in as new work; "проверить задание" (Ctrl+K) judges the editor's text with the core's checker and
// lists every check, and a failed one opens the timeline on that run at the moment it failed;
// "Сдать работу" writes the work as one file for the teacher under the pupil's name (kept in the
// settings, asked at the first hand-in). The tasks' files are the desktop's own (examples/tasks),
// bundled into the site, so they open offline too.
import './task.css';

import { closeOnEscape, exclusive, page, setAction } from './actions';
import { announce } from './announcer';
import type { PageContext } from './context';
import type { CheckVerdict, LessonTask, TaskVerdict } from './core_types';
import { askText, showMessageBox } from './dialogs';
import { classroomTexts } from './classroom';
import { bindingOf } from './keys';
import { pickFileToOpen, pickFileToSave, type FileKind } from './pickers';
import { taskForLinks } from './share';
import { taskRunView } from './task_run_view';
import { taskTexts } from './task_texts';
import { maxPupilNameChars, messages } from './texts';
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
// Hand-ins are text a teacher reads, in a folder the chooser remembers apart from the programs'.
const handInFiles: FileKind = { description: taskTexts.handInFilter, extension: '.txt', id: 'handins' };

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

// A task file by its title, read from it; its name where it cannot be read.
async function taskFileAt(core: PageContext['core'], file: string, url: string): Promise<LessonTaskFile> {
  const read = () => fetchBytes(url);
  try {
    const task = new core.LessonTask(await read());
    const title = task.errors().length === 0 ? task.title() : file;
    task.delete();
    return { file, title, read };
  } catch {
    return { file, title: file, read };
  }
}

let lessonList: Promise<LessonTaskFile[]> | undefined;

// The tasks that go with the examples, in their order, by their titles (read from their files at the
// first call): the task menu's and the side list's.
export function lessonTasks(core: PageContext['core']): Promise<LessonTaskFile[]> {
  lessonList ??= Promise.all(lessonTaskUrls.map(([file, url]) => taskFileAt(core, file, url)));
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
    // The school's lesson first, then the tasks that go with the examples.
    const ownTasks = this.ctx.classroom.tasks;
    if (ownTasks.length > 0) {
      const own = element('div', 'task-menu-lessons');
      own.setAttribute('role', 'separator');
      own.setAttribute('aria-label', classroomTexts.lesson);
      this.menu.append(own);
      for (const lesson of await schoolTasks(this.ctx)) item(lesson.title, () => this.open(lesson));
    }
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

// The panel: the task's title and text, the check and hand-in buttons, and the last verdict's list.
class TaskPanel {
  private readonly title: HTMLElement;
  private readonly text: HTMLElement;
  private readonly outcome: HTMLElement;
  private readonly list: HTMLOListElement;

  constructor(
    readonly panel: HTMLElement,
    buttons: HTMLElement,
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
    panel.append(this.title, this.text, buttons, this.outcome, this.list);
    panel.hidden = true;
  }

  // The lesson's tasks, as the school's classroom.json lists them: each opens in one click.
  showLesson(caption: string, tasks: { title: string; open: () => void }[]): void {
    this.title.textContent = caption;
    const list = element('ul', 'task-lesson');
    list.setAttribute('aria-label', caption);
    for (const task of tasks) {
      const item = element('li');
      const open = element('button', 'task-link', task.title);
      open.type = 'button';
      open.addEventListener('click', task.open);
      item.append(open);
      list.append(item);
    }
    this.text.replaceChildren(list);
    this.outcome.replaceChildren();
    this.list.replaceChildren();
    this.list.hidden = true;
    this.panel.hidden = false;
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
  let taskFile: Uint8Array | undefined; // the open task's, for a link that carries it

  const checkButton = element('button', 'task-check-button', taskTexts.checkCaption);
  checkButton.type = 'button';
  const key = bindingOf('checkTask');
  checkButton.title = key ? `${taskTexts.check} ( ${key.label} )` : taskTexts.check;
  checkButton.setAttribute('aria-label', taskTexts.check);
  if (key) checkButton.setAttribute('aria-keyshortcuts', key.aria);
  checkButton.addEventListener('mousedown', (e) => e.preventDefault());
  checkButton.addEventListener('click', () => void check());
  const handInButton = element('button', 'task-check-button', taskTexts.handInCaption);
  handInButton.type = 'button';
  handInButton.title = taskTexts.handIn;
  handInButton.setAttribute('aria-label', taskTexts.handIn);
  handInButton.addEventListener('mousedown', (e) => e.preventDefault());
  handInButton.addEventListener('click', () => void runHandIn());
  const buttons = element('div', 'task-buttons');
  buttons.append(checkButton, handInButton);

  const showCheck = (index: number, check: CheckVerdict) => {
    if (task) taskRunView()?.show(task, index, check);
  };
  const toLine = (line: number) => {
    const doc = view.editor.view.state.doc;
    if (line > doc.lines) return;
    view.editor.view.dispatch({ selection: { anchor: doc.line(line).from }, scrollIntoView: true });
    view.editor.focus();
  };
  const panel = new TaskPanel(panelElement, buttons, toLine, showCheck);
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
    let bytes: Uint8Array;
    try {
      bytes = await chosen.read();
      read = new core.LessonTask(bytes);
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
    taskFile = bytes;
    taskRunView()?.back();
    panel.showTask(task);
    ctx.classroom.taskOpened();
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

  // A task from a link goes in beside the link's program, whatever starter it has.
  taskForLinks.current = {
    bytes: () => taskFile,
    prepare: (bytes) => {
      let read: LessonTask;
      try {
        read = new core.LessonTask(bytes);
      } catch {
        return undefined;
      }
      if (read.errors().length > 0) {
        read.delete();
        return undefined;
      }
      return {
        show: () => {
          task?.delete();
          task = read;
          taskFile = bytes;
          taskRunView()?.back();
          panel.showTask(read);
        },
        drop: () => read.delete(),
      };
    },
  };

  // The editor's text judged, the verdict listed and said; false when there is no task to judge against.
  const judge = (): boolean => {
    if (!task) {
      view.message.show(taskTexts.noTask, 'red');
      announce(taskTexts.noTask);
      return false;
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
    return true;
  };

  const check = () =>
    exclusive(async () => {
      if (!page.consoleMode) judge();
    }, false);

  // The pupil's name from the settings, or asked now and kept there (kept: false when the browser
  // refused to store it); undefined when none was given.
  const pupilName = async (): Promise<{ name: string; kept: boolean } | undefined> => {
    const stored = ctx.settings.read();
    if (stored.pupilName !== '') return { name: stored.pupilName, kept: true };
    const given = await askText(taskTexts.askName, { maxLength: maxPupilNameChars, autocomplete: 'name' });
    const name = given === undefined ? '' : core.cleanPupilName(given);
    if (name === '') return undefined;
    return { name, kept: ctx.settings.write({ ...ctx.settings.read(), pupilName: name }) };
  };

  // The work handed in: checked as the check button does, then written as one file where the pupil
  // chooses (a download where the browser has no chooser).
  const handIn = async () => {
    if (page.consoleMode) return;
    if (!task) {
      judge();
      return;
    }
    const pupil = await pupilName();
    if (pupil === undefined || !task || !judge()) return;
    const now = new Date();
    const file = task.handIn(pupil.name, Math.floor(now.getTime() / 1000), -now.getTimezoneOffset());
    if (!file) return;
    let target;
    try {
      target = await pickFileToSave(file.name, undefined, handInFiles);
    } catch {
      await showMessageBox(messages.cannotCreate(file.name));
      return;
    }
    if (!target) return;
    try {
      await target.write(file.bytes);
    } catch {
      await showMessageBox(messages.cannotCreate(target.name));
      return;
    }
    const handed = target.download ? taskTexts.handedInDownload(target.name) : taskTexts.handedIn(target.name);
    // A name the browser did not keep is said, though the work went in all the same.
    const done = pupil.kept ? handed : `${handed}; ${taskTexts.nameNotStored}`;
    view.message.show(done, pupil.kept ? 'green' : 'red');
    announce(done);
  };
  const runHandIn = () => exclusive(handIn, false);

  // The help's list of the page's keys names the check's too, as the tool bar's hints name the others.
  const keyItem = element('li', undefined, checkButton.title);
  document.getElementById('help-keys')?.append(keyItem);

  openLessonTask = open;
  const menu = new TaskMenu(toolButton, ctx, open);
  setAction('openTask', () => menu.show());
  setAction('checkTask', check);
  setAction('handIn', runHandIn);
  void showLesson(ctx, panel, open);
}

// The school's lesson (its classroom.json, read as the page started), by the tasks' titles.
export function schoolTasks(ctx: PageContext): Promise<LessonTaskFile[]> {
  return Promise.all(ctx.classroom.tasks.map(({ file, url }) => taskFileAt(ctx.core, file, url)));
}

// The lesson's tasks in the task panel as the page starts, when the school's classroom lists any.
async function showLesson(
  ctx: PageContext,
  panel: TaskPanel,
  open: (source: { file: string; read: () => Promise<Uint8Array> }) => Promise<void>,
): Promise<void> {
  const tasks = ctx.classroom.tasks;
  if (tasks.length === 0) return;
  const lesson = await schoolTasks(ctx);
  panel.showLesson(
    classroomTexts.lesson,
    lesson.map((task) => ({ title: task.title, open: () => void open(task) })),
  );
}
