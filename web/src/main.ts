// The page: the core first, then the tool bar, the editor, the message field and the files; the
// board's view (monitor, run control, console, the serial link) joins through `parts`.
import './style.css';

import { closeOnEscape, page, setAction } from './actions';
import { announce, announcer } from './announcer';
import { checkProgram } from './check';
import { Classroom, classroomTexts, loadClassroom } from './classroom';
import type { PageContext } from './context';
import { loadCore } from './core';
import { CoreWatch } from './core_watch';
import { askReload, askYesNo } from './dialogs';
import { ProgramEditor } from './editor';
import { ExampleMenu } from './examples';
import { ProgramFiles } from './files';
import { HelpPanel } from './help';
import { bindingOf, installKeys, useCommandKeys } from './keys';
import { MessageField } from './messages';
import { takeFirstVisit } from './first_visit';
import { fallBackToKeptVersion, keepForOffline, startedWell } from './offline';
import { parts } from './parts';
import { Printout } from './print';
import { ProgramView } from './program';
import { askToPersist, KeptWork } from './kept_work';
import { ProgramStore } from './program_store';
import { openLinkInAddress } from './share';
import { type ProgramsPanel, startProgramsPanel } from './programs_panel';
import { applyEditorSettings, safeLocalStorage, SettingsStore } from './settings';
import { boardTexts, messages } from './texts';
import { buildToolbar, hintOf, toolButtons } from './toolbar';

function element(id: string): HTMLElement {
  const found = document.getElementById(id);
  if (!found) throw new Error(`the page has no #${id}`);
  return found;
}

async function start(): Promise<void> {
  announcer(); // the live region is on the page before it has anything to say, or the first goes unsaid
  let died = () => {};
  const watch = new CoreWatch(() => died());
  window.addEventListener('error', (e) => void watch.report(e.error));
  window.addEventListener('unhandledrejection', (e) => void watch.report(e.reason));
  const core = await loadCore(watch.aborted);
  useCommandKeys(core.commandKeys()); // the tool bar's hints name the keys
  const buttons = buildToolbar(element('toolbar'));
  const message = new MessageField(element('stError'), element('stNumLine'));
  // One connection for the tab, opened at the first use; a failed opening is tried again next time.
  let storeOpened: Promise<ProgramStore> | undefined;
  const store = () => {
    storeOpened ??= ProgramStore.open().catch((error: unknown) => {
      storeOpened = undefined;
      throw error;
    });
    return storeOpened;
  };
  let programsPanel: ProgramsPanel | undefined;
  const kept = new KeptWork({
    store,
    written: () => programsPanel?.written(),
    locks: navigator.locks, // none outside a secure context
    local: safeLocalStorage(),
    // Said in the message field and aloud, not in a box: a box would take the keys of a pupil typing.
    failed: (text) => {
      message.show(text, 'red');
      announce(text);
    },
  });
  const persisted = askToPersist(navigator.storage);
  // What waits to be written goes at once when the tab is hidden or left.
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') void kept.flush();
  });
  window.addEventListener('pagehide', () => kept.leave());
  const program = new core.Program();

  let view: ProgramView | undefined;
  const editor = new ProgramEditor(element('editor'), core, {
    edited: (text) => view?.edited(text),
    caret: (line, lines) => message.showLine(line, lines),
    refused: () => {
      const text = messages.tooLong(core.maxProgramFileBytes);
      message.show(text, 'red');
      announce(text);
    },
    failed: (error) => {
      if (!watch.report(error)) console.error(error);
    },
  });
  view = new ProgramView(core, program, editor, message, kept, buttons.get('save'));
  const files = new ProgramFiles(view);
  const lesson = await loadClassroom();
  const classroomJson = lesson.json;
  const settings = new SettingsStore(
    core.firstRunSettings(),
    safeLocalStorage(),
    classroomJson === undefined ? undefined : (stored) => core.classroomSettings(stored, classroomJson),
  );
  const classroom = new Classroom(core, settings.test(), lesson.tasks, buttons, message);
  if (lesson.failed) {
    message.show(classroomTexts.broken, 'red');
    announce(classroomTexts.broken);
  }
  const colours = core.editorColours();
  const applySettings = () =>
    applyEditorSettings(document.documentElement, element('editor'), colours, settings.read(), (background, text) =>
      core.deriveEditorColours(background, text),
    );
  applySettings();
  const ctx: PageContext = {
    core,
    view,
    editor,
    files,
    message,
    buttons,
    slots: {
      monitor: element('monitor-slot'),
      console: element('console-slot'),
      statusBar: element('status-bar-slot'),
      editorArea: element('editor-area'),
      step: element('step-slot'),
      help: element('help'),
    },
    settings,
    classroom,
    applySettings,
    watch,
  };

  const v = view;
  setAction('new', () => files.newProgram());
  setAction('open', () => files.open());
  const examples = new ExampleMenu(view, files, buttons.get('examples')!);
  setAction('examples', () => examples.show());
  setAction('save', async () => void (await files.save()));
  setAction('check', () => checkProgram(v));
  // The caret line's advice, for a pupil who cannot point at its wavy line: shown and said.
  setAction('lineAdvice', () => {
    if (page.consoleMode || page.modalOpen) return;
    const state = editor.view.state;
    const line = state.doc.lineAt(state.selection.main.head);
    const said = core.sayLineAdvice(line.number, line.text);
    message.show(said, 'blue');
    announce(said);
  });
  const printout = new Printout(() => ({ name: v.program.printName(), lines: editor.text().split('\n') }));
  setAction('print', () => {
    if (!page.consoleMode) printout.print();
  });
  const help = new HelpPanel(ctx.slots.help, core.help(), element('help-keys-section'));
  const helpButton = buttons.get('help')!;
  helpButton.setAttribute('aria-controls', ctx.slots.help.id);
  helpButton.setAttribute('aria-expanded', 'false');
  const toggleHelp = () => {
    help.toggle();
    helpButton.setAttribute('aria-expanded', String(help.shown));
  };
  setAction('help', toggleHelp);
  closeOnEscape(ctx.slots.help, helpButton, toggleHelp);
  installKeys();
  listKeys(element('help-keys'));

  // A very first visit starts with a program to run at once; any later one with the editor's one empty
  // line, as the window always does.
  const firstVisit = takeFirstVisit(safeLocalStorage());
  if (firstVisit) editor.setText(core.starterProgram());
  program.start(editor.text());
  v.update();
  let reloading = false;
  // Out of the call that met the failure (it may be the editor's own update, which must end first).
  died = () => void setTimeout(() => void coreStopped(v, () => (reloading = true)));
  window.addEventListener('beforeunload', (e) => {
    if (reloading || (!watch.dead && !v.hasWorkToLose())) return;
    e.preventDefault();
    e.returnValue = ''; // older Chromium asks only with a return value
  });

  for (const part of parts) await part(ctx);
  programsPanel = startProgramsPanel(ctx, { store, kept, examples, persisted });

  if (firstVisit) {
    const hint = messages.runHint(bindingOf('run')!.label);
    message.show(hint, 'blue');
    announce(hint);
  }
  editor.focus();
  startedWell();
  document.documentElement.dataset.ready = 'true';
  keepForOffline();
  await offerKeptWork(v, kept);
  await openLinkInAddress();
}

const runControlKeys = [
  [boardTexts.play, 'play'],
  [boardTexts.stop, 'stop'],
  [boardTexts.back, 'back'],
] as const;

// The help lists the page's keys, as the hints show them.
function listKeys(list: HTMLElement): void {
  for (const button of toolButtons) {
    const item = document.createElement('li');
    item.textContent = hintOf(button);
    list.append(item);
  }
  const consoleItem = document.createElement('li');
  consoleItem.textContent = messages.consoleKey;
  list.append(consoleItem);
  for (const [caption, action] of runControlKeys) {
    const item = document.createElement('li');
    item.textContent = `${caption} ( ${bindingOf(action)!.label} )`;
    list.append(item);
  }
}

// The core stopped (out of memory, a fault inside it): the text on the screen is kept at once and
// stays as it is, every command stops, and a reload that restores the text is offered.
async function coreStopped(view: ProgramView, reloading: () => void): Promise<void> {
  page.busy = true;
  view.editor.freeze();
  view.message.show(messages.coreStopped, 'red');
  const id = view.rescue();
  announce(messages.coreStopped);
  if (!(await askReload(messages.coreStopped))) return;
  try {
    sessionStorage.setItem(restoreKey, id);
  } catch {
    // offered back with the question instead
  }
  reloading();
  location.reload();
}

// The work a reload after a stopped core brings back without asking.
const restoreKey = 'quorvel.restore';

function takeRestoreNote(): string | undefined {
  try {
    const id = sessionStorage.getItem(restoreKey) ?? undefined;
    sessionStorage.removeItem(restoreKey);
    return id;
  } catch {
    return undefined;
  }
}

// Work left unsaved by an earlier visit or another tab that is closed now: offered back, newest first,
// as the desktop offers its recovery file; refused, it is given up.
async function offerKeptWork(view: ProgramView, kept: KeptWork): Promise<void> {
  const restore = takeRestoreNote();
  const work = await kept.takeBack((program) =>
    program.id === restore ? Promise.resolve(true) : askYesNo(messages.askRecover(program.file)),
  );
  if (!work) return;
  view.editor.setText(work.text);
  view.program.recovered(view.text(), work.file);
  view.update();
  view.editor.focus();
}

// A page that cannot start says so, and goes back to the version the browser keeps whole if it can. The
// work kept in the browser is untouched: it is offered back once the page starts.
start().catch(async (error: unknown) => {
  page.busy = true;
  const field = document.getElementById('stError');
  if (field) {
    field.textContent = messages.startFailed;
    field.title = error instanceof Error ? error.message : String(error);
    field.dataset.colour = 'red';
  }
  keepForOffline();
  if (!(await fallBackToKeptVersion())) throw error;
});
