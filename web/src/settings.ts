// The page's settings, as the desktop's settings dialog keeps them: the editor's background and text
// colour (indexes into the core's colour table), the word colours on or off, the port — the page's
// own virtual board or a board on a serial port the browser granted — and the pupil's name for hand-ins. Kept in the browser's storage; a
// first visit starts from the desktop's first run, on the virtual board.
import type { EditorColours, EditorColourTable, FirstRunSettings } from './core_types';

export const virtualPortName = 'VIRTUAL';
export const serialPortName = 'webserial';
export type PortChoice = typeof virtualPortName | typeof serialPortName;

export interface PageSettings {
  bgColor: number;
  txtColor: number;
  highlight: boolean;
  portName: PortChoice;
  // Who hands in work from this browser: asked at the first hand-in, changed in the settings dialog;
  // '' until then.
  pupilName: string;
}

export const settingsKey = 'quorvel.settings';

export class SettingsStore {
  constructor(
    private readonly firstRun: FirstRunSettings,
    private readonly storage: Storage | undefined = safeLocalStorage(),
  ) {}

  defaults(): PageSettings {
    return { ...this.firstRun, portName: virtualPortName, pupilName: '' };
  }

  // What is stored, field by field: a field that is missing or of the wrong kind takes its default.
  read(): PageSettings {
    const settings = this.defaults();
    let stored: Record<string, unknown> = {};
    try {
      const raw = this.storage?.getItem(settingsKey);
      if (raw) stored = JSON.parse(raw) as Record<string, unknown>;
    } catch {
      return settings;
    }
    if (typeof stored !== 'object' || stored === null) return settings;
    if (Number.isInteger(stored.bgColor)) settings.bgColor = stored.bgColor as number;
    if (Number.isInteger(stored.txtColor)) settings.txtColor = stored.txtColor as number;
    if (typeof stored.highlight === 'boolean') settings.highlight = stored.highlight;
    if (stored.portName === virtualPortName || stored.portName === serialPortName) settings.portName = stored.portName;
    if (typeof stored.pupilName === 'string') settings.pupilName = stored.pupilName;
    return settings;
  }

  // False when the browser refused (storage full or off): the dialog then stays open, as the
  // desktop's does when its file cannot be written.
  write(settings: PageSettings): boolean {
    try {
      if (!this.storage) return false;
      this.storage.setItem(settingsKey, JSON.stringify(settings));
      return true;
    } catch {
      return false;
    }
  }
}

// Colours the editor with the core's colours for the chosen pair (`derive`): an index outside the
// table leaves that colour as it was, as on the desktop.
export function applyEditorSettings(
  root: HTMLElement,
  editor: HTMLElement,
  table: EditorColourTable,
  settings: PageSettings,
  derive: (background: number, text: number) => EditorColours,
): void {
  const style = root.style;
  const current = getComputedStyle(root);
  const background = table.backgrounds[settings.bgColor] ?? colourOf(current.getPropertyValue('--editor-bg'));
  const text = table.texts[settings.txtColor] ?? colourOf(current.getPropertyValue('--editor-text'));
  if (background !== undefined && text !== undefined) {
    const c = derive(background, text);
    const variables: Record<string, number> = {
      '--editor-bg': c.background,
      '--editor-text': c.text,
      '--keyword': c.keyword,
      '--value': c.value,
      '--label': c.label,
      '--comment': c.comment,
      '--gutter-bg': c.gutterBackground,
      '--gutter-text': c.gutterText,
      '--advice-error': c.adviceError,
      '--advice-ignored': c.adviceIgnored,
      '--error-line': c.errorLine,
      '--running-line': c.runningLine,
      '--breakpoint-line': c.breakpointLine,
      '--error-mark': c.errorMark,
      '--running-mark': c.runningMark,
      '--breakpoint': c.breakpointMark,
    };
    for (const [name, value] of Object.entries(variables)) style.setProperty(name, cssOf(value));
  }
  editor.dataset.words = settings.highlight ? 'on' : 'off';
}

// A colour of the core (0xRRGGBB) as the style sheet writes it.
export function cssOf(rgb: number): string {
  return `#${rgb.toString(16).padStart(6, '0')}`;
}

// The colour a variable holds now (#rrggbb), to derive the rest from when only one colour changes.
function colourOf(value: string): number | undefined {
  const m = /^#([0-9a-f]{6})$/i.exec(value.trim());
  return m ? parseInt(m[1]!, 16) : undefined;
}

// The browser's local storage; none where it is refused (a sandboxed frame, storage turned off).
export function safeLocalStorage(): Storage | undefined {
  try {
    return globalThis.localStorage;
  } catch {
    return undefined;
  }
}
