// What the page's parts share: the core, the program and its views, the tool bar's buttons and the
// places in the page that the board's view fills (the monitor panel with run control, the status bar,
// the console).
import type { ActionName } from './actions';
import type { QuorvelCore } from './core';
import type { ProgramEditor } from './editor';
import type { ProgramFiles } from './files';
import type { MessageField } from './messages';
import type { ProgramView } from './program';
import type { CoreWatch } from './core_watch';
import type { Classroom } from './classroom';
import type { SettingsStore } from './settings';

export interface PageSlots {
  monitor: HTMLElement; // the monitor panel and run control, right of the editor
  console: HTMLElement; // the console, in the editor's place while it is shown (F10)
  statusBar: HTMLElement; // port, link, clock
  editorArea: HTMLElement; // the editor's own place, hidden while the console is shown
  step: HTMLElement; // the step bar under the editor, hidden with it
  help: HTMLElement;
}

export interface PageContext {
  core: QuorvelCore;
  view: ProgramView;
  editor: ProgramEditor;
  files: ProgramFiles;
  message: MessageField;
  buttons: Map<ActionName, HTMLButtonElement>;
  slots: PageSlots;
  settings: SettingsStore;
  classroom: Classroom; // the school's classroom.json: its test and the lesson's tasks
  watch: CoreWatch; // the modules' failures
  // Colours the editor by the settings (at the start and after the settings dialog's Save).
  applySettings(): void;
}
