// A menu of buttons under a tool button (the examples', the tasks'). Open, the program's keys are the
// menu's, as a dialog's.
import { page } from './actions';

export function openMenuUnder(button: HTMLElement, menu: HTMLElement, items: HTMLButtonElement[]): void {
  const where = button.getBoundingClientRect();
  menu.style.left = `${where.left + window.scrollX}px`;
  menu.style.top = `${where.bottom + window.scrollY}px`;
  menu.hidden = false;
  button.setAttribute('aria-expanded', 'true');
  page.modalOpen = true;
  items[0]?.focus();
}

// False when it was closed already.
export function closeMenu(button: HTMLElement, menu: HTMLElement): boolean {
  if (menu.hidden) return false;
  menu.hidden = true;
  button.setAttribute('aria-expanded', 'false');
  page.modalOpen = false;
  return true;
}

// Its keys: the arrows, Home and End through its items, round at either end, and Escape closing it.
// True when the key was the menu's.
export function menuKey(e: KeyboardEvent, items: HTMLButtonElement[], close: () => void): boolean {
  const at = items.indexOf(document.activeElement as HTMLButtonElement);
  const move = (to: number) => items[(to + items.length) % items.length]?.focus();
  if (e.key === 'ArrowDown') move(at + 1);
  else if (e.key === 'ArrowUp') move(at - 1);
  else if (e.key === 'Home') move(0);
  else if (e.key === 'End') move(items.length - 1);
  else if (e.key === 'Escape') close();
  else return false;
  e.preventDefault();
  e.stopPropagation();
  return true;
}
