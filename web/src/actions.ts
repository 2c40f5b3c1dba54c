// What the tool bar's buttons and the keys do, by name. Each part of the page registers its own
// actions here (the files, the check; the board's view its upload, connection and console), so the
// buttons and keys need not know who does the work.

export type ActionName =
  | 'new'
  | 'open'
  | 'examples'
  | 'save'
  | 'print'
  | 'settings'
  | 'check'
  | 'upload'
  | 'run'
  | 'connect'
  | 'help'
  | 'console'
  | 'play'
  | 'stop'
  | 'back'
  | 'timeline'
  | 'step'
  | 'runToCursor'
  | 'breakpoint'
  | 'lineAdvice'
  | 'openTask'
  | 'checkTask'
  | 'share'
  | 'handIn'
  | 'programs';

type Handler = () => void | Promise<void>;

const handlers = new Map<ActionName, Handler>();

export function setAction(name: ActionName, handler: Handler): void {
  handlers.set(name, handler);
}

export function hasAction(name: ActionName): boolean {
  return handlers.has(name);
}

// A command the classroom's test closes now says so instead (classroom.ts); whichever way it is
// asked for, its key or its button, it comes here.
let closedNow: (name: ActionName) => boolean = () => false;
let sayClosed: (name: ActionName) => void = () => {};

export function guardActions(closed: (name: ActionName) => boolean, say: (name: ActionName) => void): void {
  closedNow = closed;
  sayClosed = say;
}

export async function runAction(name: ActionName): Promise<void> {
  if (closedNow(name)) return sayClosed(name);
  await handlers.get(name)?.();
}

// The state the buttons and keys obey, as on the desktop: while the console replaces the editor the
// file, check and upload commands do nothing; while a check or an upload runs, a second one (by key or
// click) is dropped; while a question is open its buttons have the keys. While a port is being opened
// the check still runs: it needs no board.
export const page = {
  consoleMode: false,
  busy: false,
  opening: false,
  modalOpen: false,
};

// Called after the console replaced the editor or gave its place back (the help follows the mode).
export const consoleModeWatchers: Array<(consoleMode: boolean) => void> = [];

// Runs work that must not overlap a check, an upload or a console line; a second request meanwhile
// is dropped. Work that speaks to the board (boardWork) is dropped while a port is being opened too:
// the port may change under it.
export async function exclusive(work: () => Promise<void>, boardWork = true): Promise<void> {
  if (page.busy || (boardWork && page.opening)) return;
  page.busy = true;
  try {
    await work();
  } finally {
    page.busy = false;
  }
}

// Runs the opening of a port, which must not change the port under work on the board: dropped while
// such work or another opening runs.
// Resolves once no port the pupil chose is being opened: a click given meanwhile waits for its end
// rather than being dropped.
export async function afterOpening(): Promise<void> {
  while (page.opening) await new Promise((r) => setTimeout(r, 50));
}

export async function opening(work: () => Promise<void>): Promise<void> {
  if (page.busy || page.opening) return;
  page.opening = true;
  try {
    await work();
  } finally {
    page.opening = false;
  }
}

// A panel beside the window (the help, the timeline) closes on Escape from within it or from its tool
// button, which then takes the focus, as a closed window gives it back to the one it came from.
export function closeOnEscape(panel: HTMLElement, button: HTMLElement | undefined, close: () => void): void {
  const onKey = (e: KeyboardEvent) => {
    if (e.key !== 'Escape' || e.defaultPrevented || panel.hidden || page.modalOpen) return;
    e.preventDefault();
    close();
    button?.focus();
  };
  panel.addEventListener('keydown', onKey);
  button?.addEventListener('keydown', onKey);
}
