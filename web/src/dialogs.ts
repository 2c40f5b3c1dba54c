// The page's message boxes: modal, with real buttons, Escape for the cancelling choice. While one is
// open the page's keys leave it alone.
import { page } from './actions';
import type { HelpContent } from './core_types';
import { appTitle, boardTexts, choices } from './texts';

// Puts the dialog on the page as the modal one (the page's keys leave it alone meanwhile); Escape
// answers cancelValue. Returns the one way to end it: it closes, gives the focus back and resolves.
// The caller fills the dialog and calls showModal.
export function openModal<T>(dialog: HTMLDialogElement, cancelValue: T, resolve: (value: T) => void): (value: T) => void {
  const previousFocus = document.activeElement as HTMLElement | null;
  let answered = false;
  const finish = (value: T) => {
    if (answered) return;
    answered = true;
    dialog.close();
    dialog.remove();
    page.modalOpen = false;
    previousFocus?.focus();
    resolve(value);
  };
  dialog.addEventListener('cancel', (e) => {
    e.preventDefault();
    finish(cancelValue);
  });
  document.body.append(dialog);
  page.modalOpen = true;
  return finish;
}

interface Choice<T> {
  caption: string;
  value: T;
}

function ask<T>(
  text: string,
  options: Choice<T>[],
  cancelValue: T,
  role = 'dialog',
  caption = appTitle,
  fill?: (body: HTMLElement) => void,
  focus?: () => HTMLElement | undefined,
): Promise<T> {
  return new Promise((resolve) => {
    const dialog = document.createElement('dialog');
    dialog.className = 'message-box';
    dialog.setAttribute('role', role);
    const title = document.createElement('h2');
    title.textContent = caption;
    title.id = 'message-box-title';
    const body = document.createElement(fill ? 'div' : 'p');
    if (fill) fill(body);
    else body.textContent = text;
    body.id = 'message-box-text';
    dialog.setAttribute('aria-labelledby', title.id);
    dialog.setAttribute('aria-describedby', body.id);
    const row = document.createElement('div');
    row.className = 'choices';
    const finish = openModal(dialog, cancelValue, resolve);
    for (const option of options) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = option.caption;
      button.addEventListener('click', () => finish(option.value));
      row.append(button);
    }
    dialog.append(title, body, row);
    dialog.showModal();
    (focus?.() ?? (row.firstElementChild as HTMLElement | null))?.focus();
    // Enter in a field is the first choice, as a click on it.
    body.querySelector('input')?.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      const first = options[0];
      if (first) finish(first.value);
    });
  });
}

export type SaveChoice = 'save' | 'discard' | 'cancel';

// The desktop's question before unsaved work is replaced.
export function askSaveChanges(question: string): Promise<SaveChoice> {
  return ask<SaveChoice>(
    question,
    [
      { caption: choices.save, value: 'save' },
      { caption: choices.discard, value: 'discard' },
      { caption: choices.cancel, value: 'cancel' },
    ],
    'cancel',
  );
}

export function askYesNo(question: string): Promise<boolean> {
  return ask<boolean>(
    question,
    [
      { caption: choices.yes, value: true },
      { caption: choices.no, value: false },
    ],
    false,
  );
}

// A line of text asked for: what was typed, undefined on Cancel or Escape; Enter is OK. label: the
// field's name for a screen reader, where the question is longer than a name.
export function askText(
  question: string,
  { initial = '', maxLength = 200, label = question, autocomplete = 'off' } = {},
): Promise<string | undefined> {
  let input: HTMLInputElement | undefined;
  return ask<boolean>(
    question,
    [
      { caption: choices.ok, value: true },
      { caption: choices.cancel, value: false },
    ],
    false,
    'dialog',
    appTitle,
    (body) => {
      const caption = document.createElement('label');
      caption.className = 'name-field';
      caption.append(question);
      input = document.createElement('input');
      input.type = 'text';
      input.value = initial;
      input.maxLength = maxLength;
      input.setAttribute('autocomplete', autocomplete);
      input.setAttribute('aria-label', label);
      caption.append(input);
      body.append(caption);
    },
    () => {
      input?.focus();
      input?.select();
      return input;
    },
  ).then((ok) => (ok ? (input?.value ?? '') : undefined));
}

// A name to give: the one typed, trimmed; undefined when cancelled or left empty.
export async function askName(question: string, label: string, value: string): Promise<string | undefined> {
  const name = (await askText(question, { initial: value, label }))?.trim();
  return name || undefined;
}

export function showMessageBox(text: string): Promise<void> {
  return ask<void>(text, [{ caption: choices.ok, value: undefined }], undefined, 'alertdialog');
}

// A granted port that did not open as the page started: its message, and the page's own board offered.
export function askUseVirtualBoard(text: string): Promise<boolean> {
  return ask<boolean>(
    text,
    [
      { caption: boardTexts.useVirtualBoard, value: true },
      { caption: choices.ok, value: false },
    ],
    false,
    'alertdialog',
  );
}

// The core stopped: reload now (the text comes back), or later.
export function askReload(text: string): Promise<boolean> {
  return ask<boolean>(
    text,
    [
      { caption: choices.reload, value: true },
      { caption: choices.later, value: false },
    ],
    false,
    'alertdialog',
  );
}

// The clipboard refused a link: it is shown selected, for the pupil to copy.
export function showLinkToCopy(text: string, link: string): Promise<void> {
  return ask<void>(text, [{ caption: choices.ok, value: undefined }], undefined, 'dialog', appTitle, (body) => {
    const said = document.createElement('p');
    said.textContent = text;
    const field = document.createElement('textarea');
    field.className = 'link-to-copy';
    field.readOnly = true;
    field.rows = 4;
    field.value = link;
    field.setAttribute('aria-label', linkFieldName);
    field.addEventListener('focus', () => field.select());
    body.append(said, field);
    requestAnimationFrame(() => field.focus());
  });
}
const linkFieldName = 'ссылка';

// The about box: the program's name, the board model and the version, under the desktop's caption.
export function showAbout(about: HelpContent['about']): Promise<void> {
  return ask<void>('', [{ caption: choices.ok, value: undefined }], undefined, 'dialog', about.caption, (body) => {
    body.className = 'about';
    for (const [text, name] of [
      [about.title, 'about-title'],
      [about.model, 'about-model'],
      [about.version, 'about-version'],
    ] as const) {
      const line = document.createElement('p');
      line.className = name;
      line.textContent = text;
      body.append(line);
    }
  });
}
