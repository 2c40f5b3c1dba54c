// The tool bar: real buttons with the desktop's hints. A button's hint shows its key; its accessible
// name is the hint's words without the key, which aria-keyshortcuts names instead.
import { runAction, type ActionName } from './actions';
import { bindingOf } from './keys';
import { timelineIcon } from './timeline_icon';

export interface ToolButton {
  action: ActionName;
  caption: string; // what the button shows
  hint: string; // the desktop's hint without its key; empty: the caption names the button
  trailingBlank?: boolean; // the desktop's upload hint ends with a blank
  wide?: boolean;
  icon?: string; // SVG shown instead of the caption: a slim button, as the desktop's timeline button
}

export const toolButtons: ToolButton[] = [
  { action: 'new', caption: 'Новый', hint: 'новый...' },
  { action: 'open', caption: 'Открыть', hint: 'открыть файл с программой' },
  { action: 'examples', caption: 'Примеры', hint: 'открыть пример' },
  { action: 'openTask', caption: 'Задание', hint: 'задание' },
  { action: 'save', caption: 'Записать', hint: 'записать программу в файл' },
  { action: 'print', caption: 'Печать', hint: 'распечатать программу' },
  { action: 'timeline', caption: '', hint: 'временная диаграмма', icon: timelineIcon },
  { action: 'settings', caption: 'Настройки', hint: 'настройки' },
  { action: 'help', caption: 'Справка', hint: 'справка' },
  { action: 'check', caption: 'Проверить', hint: 'проверить программу', wide: true },
  { action: 'upload', caption: 'Загрузить', hint: 'загрузить программу в плату', trailingBlank: true, wide: true },
  { action: 'connect', caption: 'Подключить плату…', hint: '', wide: true },
];

// The hint as the desktop writes it: "проверить программу ( F5 )".
export function hintOf(button: ToolButton): string {
  const key = bindingOf(button.action);
  const name = button.hint || button.caption;
  return (key ? `${name} ( ${key.label} )` : name) + (button.trailingBlank ? ' ' : '');
}

export function buildToolbar(bar: HTMLElement): Map<ActionName, HTMLButtonElement> {
  const buttons = new Map<ActionName, HTMLButtonElement>();
  for (const b of toolButtons) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = `tool tool-${b.action}${b.wide ? ' wide' : ''}${b.icon ? ' slim' : ''}`;
    if (b.icon) button.innerHTML = b.icon;
    else button.textContent = b.caption;
    button.title = hintOf(b);
    if (b.hint) button.setAttribute('aria-label', b.hint);
    const key = bindingOf(b.action);
    if (key) button.setAttribute('aria-keyshortcuts', key.aria);
    // A click leaves the focus where it was (in the editor), as the desktop's tool buttons take none;
    // the keyboard still reaches every button with Tab.
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => void runAction(b.action));
    bar.append(button);
    buttons.set(b.action, button);
  }
  return buttons;
}
