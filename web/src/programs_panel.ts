// The side list beside the editor ("программы", Alt+M): the programs the browser keeps, newest first,
// each opened, renamed or deleted with a click, all of them written to one archive and added back from
// one; then the examples and the lessons' tasks, each opened with a click as their menus open them.
// The list is read again whenever it is shown and whenever another tab says it changed the store, so a
// program written in one tab is in the other's list.
import { closeOnEscape, page, setAction } from './actions';
import { announce } from './announcer';
import type { PageContext } from './context';
import { askName, askYesNo, showMessageBox } from './dialogs';
import type { ExampleMenu } from './examples';
import type { KeptWork } from './kept_work';
import { pickFileToOpen, pickFileToSave, zipFiles } from './pickers';
import { archiveOf, maxArchiveBytes, programsOfArchive } from './programs_archive';
import type { KeptProgram, ProgramStore } from './program_store';
import { lessonTasks, openLessonTask, schoolTasks } from './task';
import { messages, programsTexts as t, storageTexts } from './texts';

const channelName = 'quorvel.programs';

function made<K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] {
  const element = document.createElement(tag);
  if (className) element.className = className;
  if (text !== undefined) element.textContent = text;
  return element;
}

function button(caption: string, name: string | undefined, click: () => void): HTMLButtonElement {
  const b = made('button', undefined, caption);
  b.type = 'button';
  if (name) b.setAttribute('aria-label', name);
  b.addEventListener('click', click);
  return b;
}

function reasonOf(error: unknown): string {
  const name = error instanceof DOMException || error instanceof Error ? error.name : '';
  return storageTexts.reasons[name as keyof typeof storageTexts.reasons] ?? storageTexts.refused(name || String(error));
}

const timeFormat = new Intl.DateTimeFormat('ru-RU', { dateStyle: 'short', timeStyle: 'short' });

export interface ProgramsPanelOptions {
  store: () => Promise<ProgramStore>;
  kept: KeptWork;
  examples: ExampleMenu;
  persisted: Promise<boolean | undefined>; // whether the browser promised to keep the site's data
}

export class ProgramsPanel {
  private readonly list: HTMLUListElement;
  private readonly state: HTMLElement;
  private readonly channel: BroadcastChannel | undefined;
  private reading = Promise.resolve();
  private fillTasks: (() => void) | undefined;

  constructor(
    private readonly panel: HTMLElement,
    private readonly ctx: PageContext,
    private readonly options: ProgramsPanelOptions,
  ) {
    panel.setAttribute('aria-label', t.panel);
    const mine = this.section('programs-mine', t.mine);
    const tools = made('div', 'programs-tools');
    tools.append(
      button(t.exportCaption, t.exportName, () => void this.exportAll()),
      button(t.importCaption, t.importName, () => void this.importArchive()),
    );
    this.state = made('p', 'programs-state');
    this.list = made('ul', 'programs-list');
    this.list.setAttribute('aria-label', t.mine);
    mine.append(tools, this.state, this.list);
    const note = made('p', 'programs-note', t.notPersisted);
    note.hidden = true;
    mine.append(note);
    void options.persisted.then((kept) => (note.hidden = kept !== false));

    const examples = this.section('programs-examples', t.examples);
    const exampleList = made('ul', 'programs-plain');
    exampleList.setAttribute('aria-label', t.examples);
    for (const example of ctx.core.examples()) {
      const item = made('li');
      item.append(
        button(example.title, undefined, () => {
          if (!this.busy()) void options.examples.open(example.file, example.title);
        }),
      );
      exampleList.append(item);
    }
    examples.append(exampleList);
    ctx.classroom.offers('examples', examples);

    const tasks = this.section('programs-tasks', t.tasks);
    const taskList = made('ul', 'programs-plain');
    taskList.setAttribute('aria-label', t.tasks);
    tasks.append(taskList);
    // Read from their files when the list is first shown, as the task menu reads them.
    this.fillTasks = () => {
      this.fillTasks = undefined;
      // The school's lesson first, as in the task menu.
      void Promise.all([schoolTasks(ctx), lessonTasks(ctx.core)]).then(([school, bundled]) => {
        const lessons = [...school, ...bundled];
        for (const lesson of lessons) {
          const item = made('li');
          item.append(
            button(lesson.title, undefined, () => {
              if (!this.busy()) void openLessonTask?.(lesson);
            }),
          );
          taskList.append(item);
        }
      });
    };

    panel.hidden = true;
    this.channel = typeof BroadcastChannel === 'undefined' ? undefined : new BroadcastChannel(channelName);
    this.channel?.addEventListener('message', (e: MessageEvent<{ removed?: string }>) => {
      if (e.data?.removed) options.kept.forget(e.data.removed);
      if (!panel.hidden) this.refresh();
    });
  }

  // This tab wrote its program: the lists here and in the other tabs show it.
  written(): void {
    this.changed();
    if (!this.panel.hidden) void this.refresh();
  }

  get shown(): boolean {
    return !this.panel.hidden;
  }

  toggle(): void {
    this.panel.hidden = !this.panel.hidden;
    if (!this.panel.hidden) this.fillTasks?.();
    if (!this.panel.hidden) void this.options.kept.flush().then(() => this.refresh());
  }

  // The store read again; the list shows what it holds now.
  refresh(): Promise<void> {
    this.reading = this.reading.then(() => this.read());
    return this.reading;
  }

  private section(id: string, title: string): HTMLElement {
    const section = made('section', 'programs-section');
    const heading = made('h2', undefined, title);
    heading.id = `${id}-title`;
    section.setAttribute('aria-labelledby', heading.id);
    section.append(heading);
    this.panel.append(section);
    return section;
  }

  private async read(): Promise<void> {
    let programs: KeptProgram[];
    try {
      programs = await (await this.options.store()).newestFirst();
    } catch (error) {
      this.state.textContent = t.notRead(reasonOf(error));
      this.state.dataset.colour = 'red';
      this.list.replaceChildren();
      return;
    }
    programs.sort((a, b) => b.time - a.time || a.name.localeCompare(b.name));
    this.state.textContent = programs.length === 0 ? t.none : '';
    delete this.state.dataset.colour;
    this.state.hidden = programs.length > 0;
    const current = this.options.kept.current();
    // The focus stays on the line it was on, though the lines are made anew.
    const focused = this.list.contains(document.activeElement) ? document.activeElement?.getAttribute('aria-label') : null;
    this.list.replaceChildren(...programs.map((p) => this.item(p, p.id === current)));
    if (focused)
      [...this.list.querySelectorAll<HTMLElement>('button')].find((b) => b.getAttribute('aria-label') === focused)?.focus();
  }

  private item(program: KeptProgram, current: boolean): HTMLLIElement {
    const item = made('li', current ? 'programs-item current' : 'programs-item');
    const name = program.name || program.file;
    const open = button(name, name, () => void this.open(program));
    open.className = 'programs-open';
    if (current) open.setAttribute('aria-current', 'true');
    const when = made('span', 'programs-time', timeFormat.format(program.time));
    if (program.unsaved) when.append(`, ${t.unsaved}`);
    when.id = `programs-time-${program.id}`;
    open.setAttribute('aria-describedby', when.id);
    const rename = button('✎', t.rename(name), () => void this.rename(program));
    rename.title = t.rename(name);
    const remove = button('✕', t.remove(name), () => void this.remove(program));
    remove.title = t.remove(name);
    item.append(open, rename, remove, when);
    return item;
  }

  private busy(): boolean {
    return page.consoleMode || page.busy || page.modalOpen;
  }

  private changed(message: { removed?: string } = {}): void {
    this.channel?.postMessage(message);
  }

  // As Open: the question before unsaved work is replaced, then the kept text in the editor, saved or
  // not as it was kept, under its file's name.
  private async open(listed: KeptProgram): Promise<void> {
    if (this.busy()) return;
    const { view, files } = this.ctx;
    if (!(await files.mayDiscardText())) return;
    let program: KeptProgram | undefined;
    try {
      program = await (await this.options.store()).get(listed.id);
    } catch (error) {
      await showMessageBox(t.notRead(reasonOf(error)));
      return;
    }
    if (!program) {
      await showMessageBox(t.gone);
      void this.refresh();
      return;
    }
    view.textReplaced();
    await this.options.kept.adopt(program);
    view.editor.setText(view.core.editorText(program.text));
    view.message.clear();
    if (program.unsaved || !program.file) view.program.recovered(view.text(), program.file);
    else {
      view.program.openChosen(program.file);
      view.program.opened(view.text(), false);
    }
    view.fileHandle = undefined;
    view.update();
    view.editor.focus();
    void this.refresh();
  }

  private async rename(program: KeptProgram): Promise<void> {
    if (this.busy()) return;
    const name = await askName(t.renameQuestion, t.nameField, program.name || program.file);
    if (name === undefined || name === program.name) return;
    try {
      if (!(await (await this.options.store()).rename(program.id, name))) await showMessageBox(t.gone);
    } catch (error) {
      await this.failed(t.notChanged(reasonOf(error)));
    }
    this.changed();
    await this.refresh();
  }

  private async remove(program: KeptProgram): Promise<void> {
    if (this.busy()) return;
    if (!(await askYesNo(t.askRemove(program.name || program.file)))) return;
    try {
      await (await this.options.store()).remove(program.id);
    } catch (error) {
      await this.failed(t.notChanged(reasonOf(error)));
      return;
    }
    this.options.kept.forget(program.id);
    this.changed({ removed: program.id });
    await this.refresh();
  }

  private async failed(text: string): Promise<void> {
    this.ctx.message.show(text, 'red');
    await showMessageBox(text);
  }

  private async exportAll(): Promise<void> {
    if (this.busy()) return;
    const { core, message } = this.ctx;
    await this.options.kept.flush();
    let programs: KeptProgram[];
    try {
      programs = await (await this.options.store()).newestFirst();
    } catch (error) {
      await this.failed(t.notRead(reasonOf(error)));
      return;
    }
    if (programs.length === 0) {
      await showMessageBox(t.nothingToExport);
      return;
    }
    const archived = archiveOf(programs, core);
    if ('invalid' in archived) {
      const { program, line } = archived.invalid;
      const lineText = program.text.split('\n')[line - 1] ?? '';
      await showMessageBox(t.notEncodable(program.name || program.file, line, lineText));
      return;
    }
    let target;
    try {
      target = await pickFileToSave(t.archiveName, undefined, zipFiles);
    } catch {
      await showMessageBox(messages.cannotCreate(t.archiveName));
      return;
    }
    if (!target) return;
    try {
      await target.write(archived.bytes);
    } catch {
      await showMessageBox(messages.cannotCreate(target.name));
      return;
    }
    const said = t.exported(archived.count);
    message.show(said, 'green');
    announce(said);
  }

  // An archive's program files added as kept programs: all that can be read, in one write, or none.
  private async importArchive(): Promise<void> {
    if (this.busy()) return;
    const { core, message } = this.ctx;
    let chosen;
    try {
      chosen = await pickFileToOpen(undefined, zipFiles);
    } catch {
      await showMessageBox(messages.cannotOpen(`*${zipFiles.extension}`));
      return;
    }
    if (!chosen) return;
    let bytes: Uint8Array;
    try {
      bytes = await chosen.read();
    } catch {
      await showMessageBox(messages.cannotOpen(chosen.name));
      return;
    }
    if (bytes.length > maxArchiveBytes) {
      await showMessageBox(t.archiveTooLarge(chosen.name, maxArchiveBytes));
      return;
    }
    let read;
    try {
      read = programsOfArchive(bytes, core);
    } catch {
      await showMessageBox(t.damaged(chosen.name));
      return;
    }
    const skipped = read.tooLarge.length > 0 ? ` ${t.skippedLarge(read.tooLarge, core.maxProgramFileBytes)}` : '';
    if (read.programs.length === 0) {
      await showMessageBox(`${t.noPrograms(chosen.name)}${skipped}`);
      return;
    }
    const programs: KeptProgram[] = read.programs.map((p) => ({
      id: crypto.randomUUID(),
      name: p.name,
      file: p.name,
      time: p.time,
      text: p.text,
      unsaved: false,
    }));
    try {
      await (await this.options.store()).putAll(programs);
    } catch (error) {
      await this.failed(t.notAdded(reasonOf(error)));
      return;
    }
    this.changed();
    await this.refresh();
    const said = `${t.imported(programs.length)}${skipped}`;
    message.show(said, skipped ? 'red' : 'green');
    announce(said);
    if (skipped) await showMessageBox(said);
  }
}

// The side list's part of the page: its tool button and key show or hide it.
export function startProgramsPanel(ctx: PageContext, options: ProgramsPanelOptions): ProgramsPanel {
  const element = document.getElementById('programs-panel');
  const toolButton = ctx.buttons.get('programs');
  if (!element) throw new Error('the page has no #programs-panel');
  const panel = new ProgramsPanel(element, ctx, options);
  toolButton?.setAttribute('aria-controls', element.id);
  toolButton?.setAttribute('aria-expanded', 'false');
  const toggle = () => {
    panel.toggle();
    toolButton?.setAttribute('aria-expanded', String(panel.shown));
  };
  setAction('programs', toggle);
  closeOnEscape(element, toolButton, toggle);
  return panel;
}
