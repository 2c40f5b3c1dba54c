// The program on paper, laid out as the desktop prints it: on every page a header of the file's name
// (left), the date (centre) and "стр. N из M" (right) over a rule, then the lines in a fixed face,
// each after its number. The browser's own print (its menu too) prints this, never the window.
import { printTexts } from './texts';

export function printDate(now: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}`;
}

// The lines as the printout numbers them: the numbers right-aligned to the widest.
export function numberedLines(lines: string[]): string[] {
  const width = String(lines.length).length;
  return lines.map((line, i) => `${String(i + 1).padStart(width)}  ${line}`);
}

function cssString(text: string): string {
  return `"${text.replace(/[\\"]/g, (c) => `\\${c}`).replace(/\n/g, '\\a ')}"`;
}

export class Printout {
  private readonly sheet: HTMLElement;
  private readonly pageStyle: HTMLStyleElement;
  private windowTitle: string | undefined;

  constructor(private readonly source: () => { name: string; lines: string[] }) {
    this.sheet = document.createElement('div');
    this.sheet.id = 'printout';
    this.sheet.setAttribute('aria-hidden', 'true');
    this.pageStyle = document.createElement('style');
    document.head.append(this.pageStyle);
    document.body.append(this.sheet);
    // Whichever way the print starts (the button, the key or the browser's menu), it prints the text
    // as it is then.
    window.addEventListener('beforeprint', () => this.prepare());
    window.addEventListener('afterprint', () => this.finished());
  }

  prepare(now = new Date()): void {
    const { name, lines } = this.source();
    const fileName = name.slice(name.lastIndexOf('/') + 1);
    // A long line goes on under its text, not under its number: nothing is cut off the paper.
    const indent = String(lines.length).length + 2;
    this.sheet.style.setProperty('--indent', `${indent}ch`);
    this.sheet.replaceChildren(
      ...numberedLines(lines).map((text) => {
        const line = document.createElement('div');
        line.textContent = text;
        return line;
      }),
    );
    // The name a print to a file proposes.
    this.windowTitle ??= document.title;
    document.title = fileName;
    this.pageStyle.textContent = `@page {
  @top-left { content: ${cssString(fileName)}; }
  @top-center { content: ${cssString(printDate(now))}; }
  @top-right { content: ${cssString(printTexts.pagePrefix)} counter(page) ${cssString(printTexts.pageOf)} counter(pages); }
}`;
  }

  finished(): void {
    if (this.windowTitle !== undefined) document.title = this.windowTitle;
    this.windowTitle = undefined;
  }

  print(): void {
    window.print();
  }
}
