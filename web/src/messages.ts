// The message field under the editor and the line counter beside it. The field is a status a screen
// reader can read at any time, but says nothing by itself: the outcomes worth saying go to the page's
// one live region (announcer.ts), and the field's other texts ("программа изменена...") would only
// interrupt typing.
import { messages, type MessageColour } from './texts';

export class MessageField {
  constructor(
    private readonly field: HTMLElement,
    private readonly counter: HTMLElement,
  ) {
    field.setAttribute('role', 'status');
    field.setAttribute('aria-label', 'сообщение');
    field.setAttribute('aria-live', 'off');
  }

  show(text: string, colour: MessageColour): void {
    this.field.textContent = text;
    this.field.dataset.colour = colour;
  }

  clear(): void {
    this.show('', 'black');
  }

  colour(): MessageColour {
    return (this.field.dataset.colour as MessageColour | undefined) ?? 'black';
  }

  text(): string {
    return this.field.textContent ?? '';
  }

  showLine(line: number, lines: number): void {
    this.counter.textContent = messages.lineCounter(line, lines);
  }
}
