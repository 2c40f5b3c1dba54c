// The page's settings, as the desktop's settings dialog keeps them: the editor's background and text
// colour (indexes into the core's colour table), the word colours on or off, the port — the page's
// own virtual board or a board on a serial port the browser granted —, whether the page's own board
// keeps quiet (its mute) and the pupil's name for hand-ins. Kept in the browser's storage; a first
// visit starts from the desktop's first run, on the virtual board, with its sound on.
import type { ClassroomLayers, EditorColours, EditorColourTable, FirstRunSettings } from './core_types';

export const virtualPortName = 'VIRTUAL';
export const serialPortName = 'webserial';
export type PortChoice = typeof virtualPortName | typeof serialPortName;

export interface PageSettings {
  bgColor: number;
  txtColor: number;
  highlight: boolean;
  portName: PortChoice;
  boardMuted: boolean; // the page's own board sounds no note
  // Who hands in work from this browser: asked at the first hand-in, changed in the settings dialog;
  // '' until then.
  pupilName: string;
}

export const settingsKey = 'quorvel.settings';

// The school's classroom.json over the stored fields: the core's rule (preset, then the pupil's own,
// then the locks), the same as the desktop's for its preset file.
export type ClassroomRule = (stored: Partial<PageSettings>) => ClassroomLayers;

const isPort = (value: unknown): value is PortChoice => value === virtualPortName || value === serialPortName;

export class SettingsStore {
  constructor(
    private readonly firstRun: FirstRunSettings,
    private readonly storage: Storage | undefined = safeLocalStorage(),
    private readonly classroom?: ClassroomRule,
  ) {}

  defaults(): PageSettings {
    return { ...this.firstRun, portName: virtualPortName, boardMuted: false, pupilName: '' };
  }

  // What is in effect: what is stored, field by field (a field that is missing or of the wrong kind
  // takes its default), under the classroom's settings and locks.
  read(): PageSettings {
    const stored = this.stored();
    const settings = { ...this.defaults(), ...stored };
    if (!this.classroom) return settings;
    const layered = this.classroom(stored).settings;
    return {
      bgColor: layered.bgColor,
      txtColor: layered.txtColor,
      highlight: layered.highlight,
      portName: isPort(layered.portName) ? layered.portName : settings.portName,
      // the pupil's own: no school sets the board's sound or the name
      boardMuted: settings.boardMuted,
      pupilName: settings.pupilName,
    };
  }

  // The fields the classroom fixed, by name ('portName', ...).
  locked(): ReadonlySet<keyof PageSettings> {
    return new Set((this.classroom?.(this.stored()).locked ?? []) as (keyof PageSettings)[]);
  }

  // The classroom's test is on (or the teacher turned it on).
  test(): boolean {
    return this.classroom?.(this.stored()).settings.test ?? false;
  }

  // Every field that is not locked; a locked one stays as it was stored (the pupil's own, for a day
  // without the classroom). False when the browser refused (storage full or off): the dialog then
  // stays open, as the desktop's does when its file cannot be written.
  write(settings: PageSettings): boolean {
    const locked = this.locked();
    const stored = this.stored();
    const kept: Partial<PageSettings> = {};
    for (const name of Object.keys(settings) as (keyof PageSettings)[]) {
      const value = locked.has(name) ? stored[name] : settings[name];
      if (value !== undefined) Object.assign(kept, { [name]: value });
    }
    try {
      if (!this.storage) return false;
      this.storage.setItem(settingsKey, JSON.stringify(kept));
      return true;
    } catch {
      return false;
    }
  }

  // The fields stored and of the right kind.
  private stored(): Partial<PageSettings> {
    const fields: Partial<PageSettings> = {};
    let stored: unknown;
    try {
      const raw = this.storage?.getItem(settingsKey);
      if (raw) stored = JSON.parse(raw);
    } catch {
      return fields;
    }
    if (typeof stored !== 'object' || stored === null) return fields;
    const s = stored as Record<string, unknown>;
    if (Number.isInteger(s.bgColor)) fields.bgColor = s.bgColor as number;
    if (Number.isInteger(s.txtColor)) fields.txtColor = s.txtColor as number;
    if (typeof s.highlight === 'boolean') fields.highlight = s.highlight;
    if (isPort(s.portName)) fields.portName = s.portName;
    if (typeof s.boardMuted === 'boolean') fields.boardMuted = s.boardMuted;
    if (typeof s.pupilName === 'string') fields.pupilName = s.pupilName;
    return fields;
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
