// The message field under the editor (a status region, so screen readers announce each outcome) and
// the line counter beside it.
import { messages, type MessageColour } from './texts';

export class MessageField {
  constructor(
    private readonly field: HTMLElement,
    private readonly counter: HTMLElement,
  ) {
    field.setAttribute('role', 'status');
    field.setAttribute('aria-label', 'сообщение');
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
