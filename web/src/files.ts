// New, Open and Save, as the window does them: the question before unsaved work is replaced, the
// program files read and written by the core (CP1251 or UTF-8 in, CP1251 with CR LF out).
import { page } from './actions';
import { askSaveChanges, showMessageBox } from './dialogs';
import { pickFileToOpen, pickFileToSave } from './pickers';
import type { ProgramView } from './program';
import { messages } from './texts';

export class ProgramFiles {
  constructor(private readonly view: ProgramView) {}

  async newProgram(): Promise<void> {
    if (page.consoleMode || !(await this.mayDiscardText())) return;
    const v = this.view;
    v.textReplaced();
    // The caret on a line of its own under the header, so the first command typed is not part of the
    // remark (where the check would pass it and the board never run it).
    v.editor.setText(`${messages.newProgramHeader}\n`);
    v.message.clear();
    v.program.madeNew(v.text());
    v.fileHandle = undefined;
    v.update();
    v.editor.focus();
  }

  async open(): Promise<void> {
    if (page.consoleMode || !(await this.mayDiscardText())) return;
    const v = this.view;
    let chosen;
    try {
      chosen = await pickFileToOpen(v.fileHandle);
    } catch {
      // The chooser itself refused: said as a file that cannot be opened is.
      await showMessageBox(messages.cannotOpen(v.program.name()));
      return;
    }
    if (!chosen) return;
    v.program.openChosen(chosen.name);
    // A file that cannot be read leaves the editor's text as it was.
    let bytes: Uint8Array;
    try {
      bytes = await chosen.read();
    } catch {
      await showMessageBox(messages.cannotOpen(chosen.name));
      return;
    }
    const read = v.core.readFileBytes(bytes);
    // A file within the limit may still not fit once its lines end in CR LF, as Save would write them.
    if (read.status === 'tooLarge' || !v.core.fitsProgramFile(read.text)) {
      await showMessageBox(messages.tooLarge(chosen.name, v.core.maxProgramFileBytes));
      return;
    }
    v.textReplaced();
    v.editor.setText(read.text);
    v.message.clear();
    // A UTF-8 file differs from what Save writes, so the text has something to save.
    v.program.opened(v.text(), read.utf8);
    v.fileHandle = chosen.handle;
    v.update();
    if (read.utf8) v.message.show(messages.utf8File, 'blue');
    v.editor.focus();
  }

  async save(): Promise<boolean> {
    if (page.consoleMode) return false;
    return this.saveProgram();
  }

  // Before the text is replaced: true when it may go (nothing unsaved, saved now, or given up by the
  // user); false leaves everything as it was.
  async mayDiscardText(): Promise<boolean> {
    const v = this.view;
    if (!v.hasWorkToLose()) return true;
    switch (await askSaveChanges(messages.askSaveChanges(v.program.name()))) {
      case 'save':
        return this.saveProgram();
      case 'discard':
        return true;
      case 'cancel':
        return false;
    }
  }

  // Save proposes the file the text came from, or the default name for a program that has none.
  private async saveProgram(): Promise<boolean> {
    const v = this.view;
    // Encoded before a file is chosen: a chosen file is created at once, and a text that cannot be
    // written must not leave it empty.
    const text = v.text();
    const encoded = v.core.encodeFile(text);
    if (encoded.invalidLine !== 0 || !encoded.bytes) {
      const invalid = v.core.adviseLine(v.editor.view.state.doc.line(encoded.invalidLine).text).text;
      await showMessageBox(messages.invalidLine(encoded.invalidLine, invalid));
      return false;
    }
    let target;
    try {
      target = await pickFileToSave(v.program.name(), v.fileHandle);
    } catch {
      await showMessageBox(messages.cannotCreate(v.program.name()));
      return false;
    }
    if (!target) return false;
    v.program.saveChosen(target.name);
    try {
      await target.write(encoded.bytes);
    } catch {
      await showMessageBox(messages.cannotCreate(target.name));
      return false;
    }
    v.message.clear();
    if (target.download) {
      // Whether the file arrived is the browser's business: the work stays unsaved and kept, only the
      // title says it went to the downloads.
      v.downloaded(text);
      return true;
    }
    v.program.saved(text);
    if (target.handle) v.fileHandle = target.handle;
    v.update();
    return true;
  }
}
