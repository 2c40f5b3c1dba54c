// The school's classroom.json beside the site: its settings and locks (laid over the pupil's own by
// the core's rule, the desktop's for its preset file), the lesson's tasks, listed when the page
// starts, and a test ("контрольная") that closes the help, the examples and sharing while a lesson task
// is open. The file is the school's to edit at any time: it is asked of the network first, and the
// service worker keeps the last copy for a day without the network (offline/sw.js).
import { guardActions, type ActionName } from './actions';
import { announce } from './announcer';
import type { ClassroomTexts } from './core_types';
import type { QuorvelCore } from './core';
import type { MessageField } from './messages';

export const classroomFileName = 'classroom.json';

export interface LessonTaskFile {
  file: string; // its name, as a menu shows it before its title is read
  url: string; // resolved against classroom.json's own address
}

export interface ClassroomFile {
  json?: unknown; // none: the site has no classroom
  tasks: LessonTaskFile[];
  failed?: boolean; // there is one, but it is no JSON the page can use
}

// A task is only the site's own: classroom.json cannot send the page elsewhere.
function lessonTasks(json: unknown, base: URL): LessonTaskFile[] {
  const tasks = (json as { tasks?: unknown } | null)?.tasks;
  if (!Array.isArray(tasks)) return [];
  const found: LessonTaskFile[] = [];
  for (const entry of tasks) {
    if (typeof entry !== 'string') continue;
    const url = new URL(entry, base);
    if (url.origin !== base.origin) continue;
    found.push({ file: decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1)), url: url.href });
  }
  return found;
}

export async function loadClassroom(base = document.baseURI): Promise<ClassroomFile> {
  const url = new URL(classroomFileName, base);
  let answer: Response;
  try {
    answer = await fetch(url, { cache: 'no-cache' });
  } catch {
    return { tasks: [] }; // no network and no kept copy: a day like any other
  }
  if (answer.status === 404) return { tasks: [] };
  try {
    if (!answer.ok) throw new Error(String(answer.status));
    const json: unknown = await answer.json();
    if (typeof json !== 'object' || json === null || Array.isArray(json)) throw new Error('not an object');
    return { json, tasks: lessonTasks(json, url) };
  } catch {
    return { tasks: [], failed: true };
  }
}

export const classroomTexts = {
  broken: 'Файл урока classroom.json не прочитан: настройки школы и задания урока не применены',
  lesson: 'Задания урока',
};

// The test's state: which commands are closed now, said when asked for, and shown by the indicator.
export class Classroom {
  private taskOpen = false;
  private readonly elsewhere: [ActionName, HTMLElement][] = [];
  private readonly texts: ClassroomTexts;
  private readonly indicator: HTMLElement;

  constructor(
    private readonly core: QuorvelCore,
    readonly test: boolean,
    readonly tasks: LessonTaskFile[],
    private readonly buttons: Map<ActionName, HTMLButtonElement>,
    private readonly message: MessageField,
  ) {
    this.texts = core.classroomTexts();
    this.indicator = document.createElement('p');
    this.indicator.className = 'test-indicator';
    this.indicator.textContent = this.texts.indicator;
    this.indicator.setAttribute('role', 'status');
    this.indicator.hidden = true;
    buttons.get('help')?.after(this.indicator);
    guardActions(
      (name) => this.closed(name),
      (name) => this.sayClosed(name),
    );
  }

  closed(name: string): boolean {
    return this.core.closedForTest(name, this.test, this.taskOpen);
  }

  // A lesson task is open from now on: what the test closes goes from the tool bar, and from wherever
  // else the page offers it (the side list's examples).
  taskOpened(): void {
    this.taskOpen = true;
    for (const [name, button] of this.buttons) if (this.closed(name)) button.hidden = true;
    for (const [name, element] of this.elsewhere) if (this.closed(name)) element.hidden = true;
    this.indicator.hidden = !this.test;
  }

  // Another place that offers a command, gone with the command's button while the test closes it.
  offers(name: ActionName, element: HTMLElement): void {
    this.elsewhere.push([name, element]);
    if (this.closed(name)) element.hidden = true;
  }

  private sayClosed(name: string): void {
    const text = name === 'help' ? this.texts.helpClosed : this.texts.closed;
    this.message.show(text, 'blue');
    announce(text);
  }
}
