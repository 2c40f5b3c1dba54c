// The help beside the editor, as the desktop's help windows stand beside its main window: the command
// help (its topics, each showing its page, and the about box) outside the console, the console help in
// it; the help button and F1 show or hide the one that fits the mode, and switching the mode swaps a
// shown help for the other. Every text comes from the core's one table, word for word. Below them, the
// page's own keys, which differ from the desktop's where the browser keeps a key.
import { consoleModeWatchers, page } from './actions';
import type { HelpContent } from './core_types';
import { showAbout } from './dialogs';

export class HelpPanel {
  private readonly command: HTMLElement;
  private readonly console: HTMLElement;
  private readonly pageBox: HTMLElement;
  private readonly topics: HTMLButtonElement[] = [];

  constructor(
    private readonly panel: HTMLElement,
    private readonly content: HelpContent,
    keys: HTMLElement,
  ) {
    this.command = this.section('help-command', content.commandHelp.caption);
    const about = document.createElement('button');
    about.type = 'button';
    about.className = 'help-about';
    about.textContent = content.commandHelp.aboutLink;
    about.addEventListener('click', () => void showAbout(content.about));
    const list = document.createElement('div');
    list.className = 'help-topics';
    list.setAttribute('role', 'group');
    list.setAttribute('aria-label', content.commandHelp.caption);
    for (const topic of content.commandHelp.topics) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = topic.caption;
      button.dataset.label = String(topic.label);
      button.setAttribute('aria-controls', 'help-page');
      button.addEventListener('click', () => this.showTopic(topic.label));
      list.append(button);
      this.topics.push(button);
    }
    this.pageBox = document.createElement('pre');
    this.pageBox.id = 'help-page';
    this.pageBox.className = 'help-text';
    this.pageBox.tabIndex = 0;
    this.pageBox.setAttribute('role', 'document');
    this.pageBox.setAttribute('aria-label', content.commandHelp.caption);
    this.command.append(about, list, this.pageBox);

    this.console = this.section('help-console', content.consoleHelp.caption);
    const consoleText = document.createElement('pre');
    consoleText.className = 'help-text';
    consoleText.tabIndex = 0;
    consoleText.setAttribute('role', 'document');
    consoleText.setAttribute('aria-label', content.consoleHelp.caption);
    consoleText.textContent = content.consoleHelp.lines.join('\n');
    this.console.append(consoleText);

    this.panel.append(this.command, this.console, keys);
    this.panel.hidden = true;
    this.follow(page.consoleMode);
    consoleModeWatchers.push((consoleMode) => this.follow(consoleMode));
  }

  // The help button and F1: the help that fits the mode, shown or hidden.
  toggle(): void {
    this.panel.hidden = !this.panel.hidden;
    this.follow(page.consoleMode);
  }

  get shown(): boolean {
    return !this.panel.hidden;
  }

  showTopic(label: number): void {
    const topic = this.content.commandHelp.topics.find((t) => t.label === label);
    if (!topic) return;
    this.pageBox.textContent = topic.lines.join('\n');
    this.pageBox.scrollTop = 0;
    for (const button of this.topics) button.setAttribute('aria-current', String(button.dataset.label === String(label)));
  }

  private follow(consoleMode: boolean): void {
    this.command.hidden = consoleMode;
    this.console.hidden = !consoleMode;
  }

  private section(id: string, caption: string): HTMLElement {
    const section = document.createElement('section');
    section.id = id;
    const title = document.createElement('h2');
    title.id = `${id}-title`;
    title.textContent = caption;
    section.setAttribute('aria-labelledby', title.id);
    section.append(title);
    return section;
  }
}
