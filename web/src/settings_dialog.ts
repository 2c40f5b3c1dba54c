// The settings dialog, as the desktop's: the editor's colours with a live example (and a warning when
// the text would be hard to read), the word colours, the port and the pupil's name that hand-ins carry.
// Save keeps the choices (Enter), Cancel or Escape drops them.
import type { EditorColourTable } from './core_types';
import { openModal } from './dialogs';
import { cssOf, serialPortName, virtualPortName, type PageSettings, type PortChoice } from './settings';
import { maxPupilNameChars, settingsTexts as t } from './texts';

function labelled(caption: string, control: HTMLElement, id: string): HTMLElement {
  const row = document.createElement('div');
  row.className = 'setting';
  const label = document.createElement('label');
  label.htmlFor = id;
  label.textContent = caption;
  control.id = id;
  row.append(label, control);
  return row;
}

function select(items: readonly string[], chosen: number): HTMLSelectElement {
  const box = document.createElement('select');
  items.forEach((item, i) => box.add(new Option(item, String(i))));
  box.selectedIndex = chosen >= 0 && chosen < items.length ? chosen : -1;
  return box;
}

function group(caption: string): HTMLFieldSetElement {
  const set = document.createElement('fieldset');
  const legend = document.createElement('legend');
  legend.textContent = caption;
  set.append(legend);
  return set;
}

// Resolves with the settings saved, or undefined when the dialog was cancelled. `save` stores them and
// says whether it could; a refusal keeps the dialog open. lowContrast: the core's warning for a pair.
// fixed: the settings the school's classroom locked, shown fixed with why, and kept as they are.
export function openSettingsDialog(
  table: EditorColourTable,
  current: PageSettings,
  save: (settings: PageSettings) => boolean,
  lowContrast: (background: number, text: number) => string,
  cleanName: (name: string) => string = (name) => name.trim(),
  fixed: { locked: ReadonlySet<keyof PageSettings>; why: string } = { locked: new Set(), why: '' },
): Promise<PageSettings | undefined> {
  return new Promise((resolve) => {
    const dialog = document.createElement('dialog');
    dialog.className = 'settings-dialog';
    const title = document.createElement('h2');
    title.id = 'settings-title';
    title.textContent = t.caption;
    dialog.setAttribute('aria-labelledby', title.id);
    const form = document.createElement('form');
    form.method = 'dialog';

    const editor = group(t.editor);
    const background = select(t.backgrounds, current.bgColor);
    const text = select(t.texts, current.txtColor);
    const example = document.createElement('div');
    example.className = 'settings-example';
    example.textContent = t.example;
    const highlight = document.createElement('input');
    highlight.type = 'checkbox';
    highlight.checked = current.highlight;
    highlight.title = t.highlightHint;
    const contrast = document.createElement('p');
    contrast.className = 'settings-contrast';
    contrast.setAttribute('role', 'status');
    const highlightRow = labelled(t.highlight, highlight, 'settings-highlight');
    highlightRow.classList.add('check');
    editor.append(
      labelled(t.background, background, 'settings-background'),
      labelled(t.text, text, 'settings-text'),
      example,
      highlightRow,
      contrast,
    );

    const link = group(t.link);
    const port = select(t.ports, current.portName === serialPortName ? 1 : 0);
    const speed = select(t.speeds, 3);
    speed.disabled = true;
    link.append(labelled(t.port, port, 'settings-port'), labelled(t.speed, speed, 'settings-speed'));

    const pupil = document.createElement('input');
    pupil.type = 'text';
    pupil.value = current.pupilName;
    pupil.maxLength = maxPupilNameChars;
    pupil.autocomplete = 'name';
    const pupilRow = labelled(t.pupil, pupil, 'settings-pupil');
    const controls: [keyof PageSettings, HTMLInputElement | HTMLSelectElement][] = [
      ['bgColor', background],
      ['txtColor', text],
      ['highlight', highlight],
      ['portName', port],
    ];
    for (const [name, control] of controls) {
      if (!fixed.locked.has(name)) continue;
      control.disabled = true;
      control.title = fixed.why;
      control.setAttribute('aria-description', fixed.why);
    }

    const buttons = document.createElement('div');
    buttons.className = 'choices';
    const cancel = document.createElement('button');
    cancel.type = 'button';
    cancel.textContent = t.cancel;
    cancel.title = t.cancelHint;
    const saveButton = document.createElement('button');
    saveButton.type = 'submit';
    saveButton.textContent = t.save;
    saveButton.title = t.saveHint;
    buttons.append(cancel, saveButton);
    form.append(editor, link, pupilRow, buttons);
    dialog.append(title, form);

    // The example shows the chosen indexes; an index outside the table keeps the colour it had.
    const showExample = () => {
      const bg = table.backgrounds[background.selectedIndex];
      const fg = table.texts[text.selectedIndex];
      if (bg !== undefined) example.style.background = cssOf(bg);
      if (fg !== undefined) example.style.color = cssOf(fg);
      contrast.textContent = bg !== undefined && fg !== undefined ? lowContrast(bg, fg) : '';
    };
    showExample();
    background.addEventListener('change', showExample);
    text.addEventListener('change', showExample);

    const finish = openModal<PageSettings | undefined>(dialog, undefined, resolve);
    cancel.addEventListener('click', () => finish(undefined));
    form.addEventListener('submit', (e) => {
      e.preventDefault();
      const choice: PageSettings = {
        ...current, // what the dialog does not show (the board's mute) stays as it is
        bgColor: background.selectedIndex,
        txtColor: text.selectedIndex,
        highlight: highlight.checked,
        portName: (port.selectedIndex === 1 ? serialPortName : virtualPortName) as PortChoice,
        pupilName: cleanName(pupil.value),
      };
      // What the school fixed stays as it is, whatever its control shows.
      const chosen: PageSettings = { ...choice };
      for (const name of fixed.locked) Object.assign(chosen, { [name]: current[name] });
      if (save(chosen)) finish(chosen);
      else contrast.textContent = t.notStored;
    });

    dialog.showModal();
    (controls.find(([, c]) => !c.disabled)?.[1] ?? saveButton).focus();
  });
}
