// The tool bar: real buttons with the desktop's hints. A button's hint shows its key; its accessible
// name is the hint's words without the key, which aria-keyshortcuts names instead.
import { runAction, type ActionName } from './actions';
import { bindingOf } from './keys';
import { timelineIcon } from './timeline_icon';
import { toolIcons } from './tool_icons';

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
  // A slim button as the timeline's: the row has little room left on a small screen.
  { action: 'programs', caption: '', hint: 'мои программы, примеры и задания', icon: toolIcons.programs },
  { action: 'save', caption: 'Записать', hint: 'записать программу в файл' },
  { action: 'print', caption: 'Печать', hint: 'распечатать программу' },
  // Slim, as the timeline's: the row keeps its room for the commands a pupil needs most.
  { action: 'share', caption: '', hint: 'поделиться ссылкой на программу', icon: toolIcons.share },
  { action: 'timeline', caption: '', hint: 'временная диаграмма', icon: timelineIcon },
  { action: 'settings', caption: 'Настройки', hint: 'настройки' },
  { action: 'help', caption: 'Справка', hint: 'справка' },
  { action: 'check', caption: 'Проверить', hint: 'проверить программу', wide: true },
  { action: 'run', caption: 'Запуск', hint: 'проверить, загрузить и запустить' },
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
    else {
      button.innerHTML = toolIcons[b.action] ?? '';
      const caption = document.createElement('span');
      caption.textContent = b.caption;
      button.append(caption);
    }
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
  fitInOneRow(bar, [...buttons.values()], buttons);
  return buttons;
}

// What does not fit in the bar's one row goes into the menu at its end, the commands a pupil needs
// least first; the check, the run and the upload always stay in the row. A button in the menu is the same
// button (its name, its key, its state), reached by Tab through the menu's button.
const givenUpFirst: ActionName[] = [
  'print',
  'settings',
  'examples',
  'openTask',
  'new',
  'open',
  'save',
  'connect',
  'share',
  'timeline',
  'help',
  'programs',
];
export const moreName = 'ещё команды';

function fitInOneRow(bar: HTMLElement, inOrder: HTMLButtonElement[], buttons: Map<ActionName, HTMLButtonElement>): void {
  const place = document.createElement('div');
  place.className = 'tool-more-place';
  const more = document.createElement('button');
  more.type = 'button';
  more.className = 'tool tool-more';
  more.innerHTML = toolIcons.more ?? '';
  const caption = document.createElement('span');
  caption.textContent = 'Ещё';
  more.append(caption);
  more.title = moreName;
  more.setAttribute('aria-label', moreName);
  const menu = document.createElement('div');
  menu.id = 'tool-more-menu';
  menu.className = 'tool-more-menu';
  menu.setAttribute('role', 'group');
  menu.setAttribute('aria-label', moreName);
  more.setAttribute('aria-controls', menu.id);
  more.setAttribute('aria-expanded', 'false');
  place.append(more, menu);
  bar.append(place);

  const setOpen = (open: boolean) => {
    menu.hidden = !open;
    more.setAttribute('aria-expanded', String(open));
  };
  setOpen(false);
  more.addEventListener('mousedown', (e) => e.preventDefault());
  more.addEventListener('click', (e) => {
    setOpen(menu.hidden);
    // Opened from the keyboard, the keyboard goes into it.
    // (The first command shown: a command's own list, the examples' one, is in the menu too, closed.)
    if (!menu.hidden && e.detail === 0)
      [...menu.querySelectorAll<HTMLButtonElement>('button:not(:disabled)')].find((b) => b.getClientRects().length > 0)?.focus();
  });
  // A command chosen closes the menu; the keyboard, if it was there, goes back to the menu's button.
  menu.addEventListener('click', (e) => {
    if (!(e.target as Element).closest('button')) return;
    const hadFocus = menu.contains(document.activeElement);
    setOpen(false);
    if (hadFocus && menu.contains(document.activeElement)) more.focus();
  });
  place.addEventListener('focusout', (e) => {
    if (!place.contains(e.relatedTarget as Node | null)) setOpen(false);
  });
  document.addEventListener('pointerdown', (e) => {
    if (!place.contains(e.target as Node)) setOpen(false);
  });
  // Escape closes it wherever the keyboard is: opened by a click, the keyboard stayed in the editor.
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Escape' || menu.hidden || e.defaultPrevented) return;
    e.preventDefault();
    const hadFocus = menu.contains(document.activeElement);
    setOpen(false);
    if (hadFocus) more.focus();
  });

  const fits = () => bar.scrollWidth <= bar.clientWidth;
  const fit = () => {
    const open = !menu.hidden;
    menu.hidden = true; // not measured with the row
    // Back in the row in their order; only those in the menu move (a button moved loses the focus).
    let next: Element = place;
    for (const button of [...inOrder].reverse()) {
      if (button.parentElement === menu) next.before(button);
      next = button;
    }
    more.hidden = true;
    if (!fits()) {
      more.hidden = false;
      for (const action of givenUpFirst) {
        const button = buttons.get(action);
        if (!button) continue;
        menu.append(button);
        if (fits()) break;
      }
      for (const button of inOrder) if (button.parentElement === menu) menu.append(button);
    }
    setOpen(open && !more.hidden);
  };
  // Out of the observer's own call: moving the buttons must not be taken for a loop of resizes.
  let wanted = false;
  new ResizeObserver(() => {
    if (wanted) return;
    wanted = true;
    requestAnimationFrame(() => {
      wanted = false;
      fit();
    });
  }).observe(bar);
  fit();
}
