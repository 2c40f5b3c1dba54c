// The program on the page: the editor's text and the core's document that keeps track of it (saved,
// checked, its file). Every view of the program's state (the title, the save button, the kept work,
// the message about a change) is brought up to date here.
import type { Program, QuorvelCore } from './core';
import type { ProgramEditor } from './editor';
import type { MessageField } from './messages';
import type { KeptWork } from './kept_work';
import { appTitle, messages } from './texts';

export class ProgramView {
  // The file the text came from or went to, where the browser gives one (the next save proposes it).
  fileHandle: FileSystemFileHandle | undefined;

  constructor(
    readonly core: QuorvelCore,
    readonly program: Program,
    readonly editor: ProgramEditor,
    readonly message: MessageField,
    readonly kept: KeptWork,
    private readonly saveButton: HTMLButtonElement | undefined,
  ) {}

  text(): string {
    return this.editor.text();
  }

  unsaved(): boolean {
    return this.program.unsaved(this.text());
  }

  // What replacing or leaving the text would lose: unsaved work, not an example as it was opened.
  hasWorkToLose(): boolean {
    return this.program.hasWorkToLose(this.text());
  }

  // The change test, at every edit: a change voids the checked image and says so.
  edited(text: string): void {
    if (this.program.textChanged(text)) {
      // While the browser keeps nothing, the field goes on saying so.
      const failure = this.kept.failure();
      if (failure) this.message.show(failure, 'red');
      else this.message.show(messages.changed, 'blue');
    }
    this.update();
  }

  // Save went to the browser's downloads (no File System Access): the page cannot know the file arrived,
  // so the work stays unsaved and kept, and the question before leaving or replacing it stays; the
  // title says it was downloaded until the text changes.
  downloaded(text: string): void {
    this.downloadedText = text;
    this.update();
  }

  // The text is about to be replaced (New, Open, an example, a kept program): the next program goes
  // into a record of its own; a downloaded one stays kept as it is, offered back once the tab is closed.
  textReplaced(): void {
    if (this.downloadedText === undefined) return this.kept.another();
    this.downloadedText = undefined;
    this.kept.detach();
  }

  // The title names the program and marks unsaved work; the program is kept in the browser's storage.
  update(): void {
    const text = this.text();
    const unsaved = this.program.unsaved(text);
    if (this.downloadedText !== undefined && this.downloadedText !== text) this.downloadedText = undefined;
    const mark = !unsaved ? '' : this.downloadedText !== undefined ? ` ${messages.downloaded}` : ' *';
    this.lastName = this.program.name();
    this.lastFile = this.program.file();
    document.title = `${appTitle} — ${this.lastName}${mark}`;
    // A program without a file of its own can always be saved; one with a file when it changed.
    if (this.saveButton) this.saveButton.disabled = !(unsaved || !this.program.file());
    if (this.program.hasWorkToLose(text)) this.kept.keep({ name: this.program.name(), file: this.program.file(), text });
    else this.kept.settle({ name: this.program.name(), file: this.program.file(), text });
  }

  private downloadedText: string | undefined;
  private lastName = '';
  private lastFile = '';

  // The core stopped: the text on the screen is kept now under the names it had (the core is asked
  // nothing), in the local storage at once as well; the record's id, to restore it after a reload.
  rescue(): string {
    this.kept.keep({ name: this.lastName, file: this.lastFile, text: this.text() });
    void this.kept.flush();
    return this.kept.leave();
  }
}
