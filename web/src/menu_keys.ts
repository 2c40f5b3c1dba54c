// The keys of a menu of buttons under a tool button (the examples', the tasks'): the arrows, Home and
// End through its items, round at either end, and Escape closing it. True when the key was the menu's.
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
