// The example programs, as the desktop offers them (Ctrl+E or "примеры"): a menu of their titles; the
// chosen one, after the question New asks, opens as new unsaved work named after it, which Save writes
// to a file of the user's choosing. The files are the desktop's own (examples/), bundled into the site,
// so they open offline too; the list and its order are the core's.
import { page } from './actions';
import { showMessageBox } from './dialogs';
import type { ProgramFiles } from './files';
import type { ProgramView } from './program';
import { messages } from './texts';
import { closeMenu, menuKey, openMenuUnder } from './tool_menu';

// Every example file's address in the built site, by its name.
const exampleUrls: Record<string, string> = Object.fromEntries(
  Object.entries(
    import.meta.glob('../../examples/[0-9]*.txt', { query: '?url', import: 'default', eager: true }) as Record<
      string,
      string
    >,
  ).map(([path, url]) => [path.slice(path.lastIndexOf('/') + 1), url]),
);

export class ExampleMenu {
  private readonly menu: HTMLElement;
  private readonly items: HTMLButtonElement[] = [];

  constructor(
    private readonly view: ProgramView,
    private readonly files: ProgramFiles,
    private readonly button: HTMLButtonElement,
  ) {
    this.menu = document.createElement('div');
    this.menu.className = 'example-menu';
    this.menu.id = 'example-menu';
    this.menu.setAttribute('role', 'menu');
    this.menu.setAttribute('aria-label', button.getAttribute('aria-label') ?? '');
    this.menu.hidden = true;
    for (const example of view.core.examples()) {
      const item = document.createElement('button');
      item.type = 'button';
      item.setAttribute('role', 'menuitem');
      item.textContent = example.title;
      item.tabIndex = -1;
      item.addEventListener('click', () => void this.open(example.file, example.title));
      this.menu.append(item);
      this.items.push(item);
    }
    this.menu.addEventListener('keydown', (e) => this.menuKey(e));
    this.menu.addEventListener('focusout', (e) => {
      if (!this.menu.contains(e.relatedTarget as Node | null)) this.close(false);
    });
    button.setAttribute('aria-haspopup', 'menu');
    button.setAttribute('aria-controls', this.menu.id);
    button.setAttribute('aria-expanded', 'false');
    button.after(this.menu);
  }

  // The button and Ctrl+E: the menu under the button, its first title focused.
  show(): void {
    if (page.consoleMode || page.busy || page.modalOpen) return;
    if (!this.menu.hidden) return this.close(true);
    openMenuUnder(this.button, this.menu, this.items);
  }

  private close(backToEditor: boolean): void {
    if (closeMenu(this.button, this.menu) && backToEditor) this.view.editor.focus();
  }

  private menuKey(e: KeyboardEvent): void {
    menuKey(e, this.items, () => this.close(true));
  }

  // The menu's choice, and the side list's.
  async open(file: string, title: string): Promise<void> {
    this.close(false);
    const v = this.view;
    let bytes: Uint8Array;
    try {
      const url = exampleUrls[file];
      if (!url) throw new Error(file);
      const answer = await fetch(url);
      if (!answer.ok) throw new Error(file);
      bytes = new Uint8Array(await answer.arrayBuffer());
    } catch {
      await showMessageBox(messages.cannotOpen(file));
      return;
    }
    const read = v.core.readFileBytes(bytes);
    if (read.status !== 'read' || !(await this.files.mayDiscardText())) {
      v.editor.focus();
      return;
    }
    v.textReplaced();
    v.editor.setText(read.text);
    v.message.clear();
    v.program.openedExample(v.text(), title);
    v.fileHandle = undefined;
    v.update();
    v.editor.focus();
  }
}
