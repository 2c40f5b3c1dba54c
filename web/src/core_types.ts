// The WebAssembly core (web/core): the language, the program document and the program files of the
// desktop, compiled from the same sources. These are the shapes its bindings return.

export type WordClassNumber = 0 | 1 | 2 | 3; // keyword, value, label, comment

export interface WordSpan {
  from: number; // UTF-16 units into the line
  length: number;
  wordClass: WordClassNumber;
}

export interface LineAdvice {
  kind: 'none' | 'error' | 'ignored';
  from: number; // the mark runs from here to the line's end
  text: string; // the language's text for an error; empty otherwise
  hint: string; // what the learner most likely meant, or what ignored text means; may be empty
}

export type FileRead =
  | { status: 'read'; text: string; utf8: boolean }
  | { status: 'tooLarge'; limit: number };

export interface EncodedFile {
  invalidLine: number; // 1-based; 0 when every line has its CP1251 form
  bytes?: Uint8Array;
}

export interface CheckMessage {
  text: string;
  passed: boolean;
  line: number; // 1-based; 0 when the message is about no one line
}

// ProgramDocument with its checked image, as the window drives it.
export interface Program {
  start(text: string): void;
  madeNew(text: string): void;
  openChosen(name: string): void;
  opened(text: string, notInFileForm: boolean): void;
  saveChosen(name: string): void;
  saved(text: string): void;
  check(text: string): CheckMessage;
  checkUpload(text: string): 'ready' | 'notChecked';
  textChanged(text: string): boolean;
  unsaved(text: string): boolean;
  hasWorkToLose(text: string): boolean; // unsaved, and not an example as it was opened
  hasImageOf(text: string): boolean;
  name(): string;
  file(): string;
  printName(): string; // the file last opened or saved: the printout's header names it
  openedExample(text: string, title: string): void;
  recovered(text: string, file: string): void;
  imageWordCount(): number;
  imageLines(): Uint16Array; // the source line of every word of the checked image
  uploadEnded(loaded: boolean, text: string): void;
  isUploaded(): boolean;
  // Another board answers now: it holds no image of ours.
  boardChanged(): void;
  delete(): void;
}

// The built-in help, word for word as the desktop shows it (the one table both read).
export interface HelpTopic {
  label: number;
  caption: string;
  lines: string[]; // the first is the page's title
}

export interface HelpContent {
  commandHelp: { caption: string; aboutLink: string; topics: HelpTopic[] };
  consoleHelp: { caption: string; lines: string[] };
  about: { caption: string; title: string; model: string; version: string };
}

// The editor's colours by index (0xRRGGBB), as the settings store them.
export interface EditorColourTable {
  backgrounds: number[];
  texts: number[];
}

export interface FirstRunSettings {
  bgColor: number;
  txtColor: number;
  highlight: boolean;
}

// classroom.json's settings and locks over what the page keeps (the desktop's rule for its preset).
export interface ClassroomLayers {
  settings: { bgColor: number; txtColor: number; highlight: boolean; portName: string; test: boolean };
  locked: string[]; // the page's field names
}

export interface ClassroomTexts {
  helpClosed: string;
  closed: string;
  indicator: string;
  fixedBySchool: string;
}

// The editor's colours for a background and text colour (each 0xRRGGBB), as the desktop derives them.
export interface EditorColours {
  background: number;
  text: number;
  keyword: number;
  value: number;
  label: number;
  comment: number;
  gutterBackground: number;
  gutterText: number;
  adviceError: number;
  adviceIgnored: number;
  errorLine: number;
  runningLine: number;
  breakpointLine: number;
  errorMark: number; // the failed check's line: a bar at its left, on the line's tint
  runningMark: number; // the running line: a frame, on the line's tint
  breakpointMark: number; // the dot beside the line's number, on the gutter
}

// A monitor cell: what it shows, and what a screen reader says of it.
export interface MonitorCell {
  shown: string;
  name: string;
}

// The monitor's words for a state, the desktop's and (where the page's cells differ) the page's.
export interface MonitorTexts {
  step: MonitorCell;
  portValues: MonitorCell[];
  portBits: MonitorCell[];
  keys: MonitorCell[]; // shown: "вкл" or "выкл"
  relays: MonitorCell[];
  buttons: MonitorCell[];
  a: MonitorCell;
  b: MonitorCell;
  runControl: string; // "управление: программа работает"
  pagePorts: string[]; // "порт_1: 165 (10100101)": the page's one cell a port
  pageStep: string; // "ШАГ: 12"
  pageButtons: string[]; // "кн_1: вкл"
}

// What a status block holds, as the core's headers define it: the index of each signal in a block's
// values (statusValues, the record's changes; порт_2..порт_7 follow порт_1), and the run-state bits.
export interface StatusLayout {
  size: number; // bytes
  signals: {
    step: number;
    runState: number;
    port1: number;
    relays: number;
    keys: number;
    buttons: number;
    a: number;
    b: number;
    note: number;
  };
  signalNames: string[]; // the CSV's columns after the time
  runState: { running: number; stopped: number; atInitialState: number };
}

export interface CommandKeyInfo {
  action: string;
  key: string; // "F5", or a letter: its place on the keyboard
  mods: 'none' | 'ctrl' | 'shift' | 'alt' | 'shiftOrCtrl'; // shiftOrCtrl: with or without either, never Alt
  label: string; // "Ctrl+O", as the hint writes it
  aria: string; // "Control+O", as aria-keyshortcuts names it
}

// Where the session's monitor fields are (the int32s at _quorvel_monitor), and the size of the page's
// own board's status block.
export interface MonitorLayout {
  // Each of MonitorState's fields; порт_1's place, the other six ports following it, for the ports.
  fields: { [K in Exclude<keyof MonitorState, 'ports'> | 'port1']: number };
  count: number;
  boardStatusSize: number;
}

export interface QuorvelCore {
  classifyLine(line: string): WordSpan[];
  adviseLine(line: string): LineAdvice;
  sayLineAdvice(lineNumber: number, line: string): string; // "строка 2: ОШИБКА: команда. порты: …"
  saidWithHint(outcome: string, hint: string): string;
  readFileBytes(bytes: Uint8Array): FileRead;
  encodeFile(text: string): EncodedFile;
  editorText(text: string): string; // the text with the editor's line ends (LF)
  fitsProgramFile(text: string): boolean; // its program file would be no larger than maxProgramFileBytes
  maxProgramFileBytes: number;
  checkStartedText: string;
  defaultProgramName: string;
  Program: { new (): Program };
  help(): HelpContent;
  examples(): { file: string; title: string }[];
  starterProgram(): string; // a first visit's program, LF after every line
  editorColours(): EditorColourTable;
  firstRunSettings(): FirstRunSettings;
  // stored: the fields the page keeps; classroom: classroom.json as read, or undefined.
  classroomSettings(stored: Record<string, unknown>, classroom: unknown): ClassroomLayers;
  // Whether a test closes the command now (src/view/classroom.h).
  closedForTest(command: string, test: boolean, taskOpen: boolean): boolean;
  classroomTexts(): ClassroomTexts;
  // The view rules (src/view), as the window has them.
  deriveEditorColours(background: number, text: number): EditorColours;
  lowContrastText(background: number, text: number): string; // '' where the text reads well
  contrastRatio(a: number, b: number): number; // WCAG's, 1..21
  // The first words of the marked lines, of an image with these word lines.
  firstWordsOfLines(wordLines: Uint16Array, marked: number[]): number[];
  firstWordFromLine(wordLines: Uint16Array, line: number): number; // -1: none
  // The line the editor marks as the board's; 0: none.
  runningLine(runState: number, step: number, linkUp: boolean, uploaded: boolean, wordLines: Uint16Array): number;
  monitorTexts(state: MonitorState): MonitorTexts;
  portBitsText(byte: number): string; // "10100101": line 8 first
  statusValues(status: Uint8Array): number[]; // by the layout's signals; [] for an empty block
  statusLayout(): StatusLayout;
  monitorLayout(): MonitorLayout;
  // Every command's key in the page, from the command table both editions read.
  commandKeys(): CommandKeyInfo[];
  // The timeline's model over the session's record (src/view/timeline_model.h); the page paints it.
  Timeline: { new (valueWidth: (text: string) => number, axisWidth: (text: string) => number): Timeline };
  timelineLayout(): { labelWidth: number; axisHeight: number; frameMs: number; textHeight: number };
  secondsText(ms: number, decimals: number): string; // "1.500 с"
  timelineInfoText(exactFeed: boolean, changes: number, minutes: number): string;
  // A lesson task's file read by the core (src/task); its checks run on the checker's own machine.
  LessonTask: { new (bytes: Uint8Array): LessonTask };
  // Links that carry the program (and the task) in their fragment (src/document/share_link.h): the
  // framing is the core's, the compression the browser's own zlib.
  shareFragment(program: Uint8Array, task: Uint8Array | null): string; // both compressed
  readShareFragment(fragment: string): { program: Uint8Array; task: Uint8Array | null } | null;
  readSharedProgram(bytes: Uint8Array): { text: string } | null; // CP1251; null: beyond a program file
  shareTexts(): ShareTexts;
  maxSharedBytes: number; // what one part may hold once inflated
  // A pupil's name as a hand-in keeps it: one line, blanks collapsed, at most 100 characters.
  cleanPupilName(name: string): string;
}

export interface ShareTexts {
  caption: string;
  hint: string;
  copied: string;
  copiedWithTask: string;
  notCopied: string; // the clipboard refused: the link is shown to copy
  tooLarge: string;
  broken: string; // whatever is wrong with a link
}

// A check's verdict, in the checker's words.
export interface CheckVerdict {
  number: number;
  line: number; // of the task file
  passed: boolean;
  reached: boolean; // false: never judged (the program failed its check, or the time ran out)
  message: string; // the teacher's, for the pupil
  expected: string; // "порт_1 = вкл в пределах 100 мс"
  seen: string; // "порт_1 = выкл все 100 мс"
  atMs: number; // board time of the verdict, from the run's start
  atText: string; // the same as the task writes a time: "520 мс"
}

export interface TaskVerdict {
  program: CheckMessage; // the program check's; the checks ran only when it passed
  checks: CheckVerdict[];
  passed: number;
  total: number;
  allPassed: boolean;
  endMs: number;
  said: string; // the whole verdict in a sentence, as a reader hears it
  brief: string; // the same for the message field: "задание: пройдено 2 из 3"
}

export interface LessonTask {
  errors(): string[]; // "стр. 12: …" each; while any, the task holds nothing
  title(): string;
  text(): string[];
  starter(): string; // the editor's text of the starter program; '' for none
  checks(): number;
  check(editorText: string): TaskVerdict; // kept for the timeline to show its run
  // The hand-in of the last check (its text and verdict); null before any check.
  handIn(pupil: string, unixSeconds: number, utcOffsetMinutes: number): { name: string; bytes: Uint8Array } | null;
  delete(): void;
}

export interface TimelineRowInfo {
  name: string;
  label: string; // as written beside the row (a port's with its fold mark)
  bits: boolean;
  y: number;
  height: number;
}

// A text written with its left (or, in the scales, its right) edge at x and its bottom at `bottom`.
export interface TimelineText {
  x: number;
  bottom: number;
  width: number;
  text: string;
}

export interface TimelineBox {
  x: number;
  y: number;
  width: number;
  height: number;
  text: string;
}

export interface TimelineStrip {
  fromX: number;
  toX: number;
  top: number;
  bottom: number;
  empty: boolean;
  rules: number[];
  grid: number[];
  starts: number[];
  rows: {
    row: number;
    bits: boolean;
    fills: Float64Array; // x, y, width, height of each
    lines: Float64Array[]; // x, y of each point
    values: TimelineText[];
  }[];
}

export interface Timeline {
  setGeometry(width: number, height: number, offset: number): void;
  rows(): TimelineRowInfo[];
  contentHeight(): number;
  portOpen(port: number): boolean;
  setPortOpen(port: number, open: boolean): boolean;
  setNoteShown(shown: boolean): boolean;
  portAt(x: number, y: number): number; // 0: none
  setPaused(paused: boolean): boolean;
  paused(): boolean;
  zoom(notches: number, x: number): void;
  panFrom(fromMs: number, moved: number): void;
  invalidate(): void;
  valid(): boolean;
  plotRight(): number;
  plotWidth(): number;
  pictureWidth(): number;
  rowsHeight(): number;
  liveColumn(): number;
  shownColumn(): number;
  drawnColumn(): number; // the right edge as last drawn
  rightMs(): number;
  axisOrigin(): number;
  msAt(x: number): number | undefined;
  hasNews(column: number): boolean;
  frame(column: number, pictureKept: boolean): { whole: boolean; dx: number; bands: { fromX: number; toX: number; row: number }[] };
  scalesMoved(): boolean;
  strip(fromX: number, toX: number, only: number): TimelineStrip;
  scales(): TimelineText[];
  axis(): { ticks: { x: number; label: string }[]; starts: number[]; caption: string };
  cursorAt(x: number): { shown: boolean; x: number; time: TimelineBox; values: TimelineBox[] };
  valuesAt(ms: number): { text?: string; changedMs?: number }[];
  whole(valueWidth: (text: string) => number, axisWidth: (text: string) => number): Timeline;
  // The run of the task's last verdict in place of the session's record, paused at check `index`'s
  // moment and marked; rowTop: the marked row in the rows' coordinates (-1: none).
  showTaskRun(task: LessonTask, index: number): { shown: boolean; rowTop?: number; rowHeight?: number };
  showSession(): void; // the session's record again, unmarked and live
  showingTaskRun(): boolean;
  // The mark as last drawn: a line down the plot at x and, with row, a box beside the row.
  mark(): { shown: boolean; x: number; row: boolean; rowY: number; rowHeight: number; box: TimelineBox };
  delete(): void;
}

// The board's session in the core's module (plain exported functions: see web/core/session_exports.cpp).
export interface SessionModule {
  _quorvel_start(): void;
  _quorvel_monitor(): number; // address of the monitor's int32 fields
  _quorvel_virtual_board_status(): number; // address of the block (MonitorLayout's size), or 0
  _quorvel_run_control(button: number): void;
  _quorvel_virtual_board_note(): number; // address of a UTF-8 string
  _quorvel_virtual_board_note_hz(): number; // the pitch it sounds; 0: silent
  UTF8ToString(address: number): string;
  _quorvel_press_board_button(number: number, pressed: number): void;
  _quorvel_attach_serial_line(): void;
  _quorvel_serial_buffer(): number;
  _quorvel_serial_received(length: number): void;
  _quorvel_serial_gone(): void;
  _quorvel_serial_failed(reason: number, configuring: number): void;
  _quorvel_busy(): number;
  // The record of the board's state (record.ts): times in ms of the record's clock.
  _quorvel_record_now(): number;
  _quorvel_record_exact_feed(): number;
  _quorvel_record_size(): number;
  _quorvel_record_first(): number;
  _quorvel_record_csv(): number; // address of a UTF-8 string
  _quorvel_can_step(): number;
  _quorvel_breakpoint_words(): number; // address for the marked words
  _quorvel_set_breakpoints(count: number): void;
  _quorvel_set_run_to(word: number): void;
  _quorvel_set_pace(lineMs: number): void;
  _quorvel_take_stop_before(): number;
  ccall(name: string, returnType: string | null, argTypes: string[], args: unknown[]): unknown;
  // Set by the page: the core reports an operation's end here.
  sessionDone?: (id: number, text: string) => void;
  HEAPU8: Uint8Array;
  HEAP32: Int32Array;
  HEAPU16: Uint16Array;
  HEAPF64: Float64Array;
  boardView?: BoardView;
  serialWrite?: (bytes: Uint8Array) => void;
  // Set by the page for the run under way (quorvel_run_program).
  runView?: RunView;
}

// The run key's steps as the core tells them (web/core/session_exports.cpp, quorvel_run_program); the
// arguments not named are unused.
export interface RunView {
  text(): string; // the editor's text as it stands now
  checkStarted(): void;
  checked(message: string, passed: number, line: number): void;
  notChecked(): void;
  uploadStarted(): void;
  uploaded(answer: string): void; // as quorvel_upload's end: 'noLink', or the memo and 'loaded'/'failed'
  starting(): void;
  startEnded(message: string, started: number): void;
}

// Where a run ended ('dropped': another operation ran, nothing was done).
export type RunOutcome =
  | 'started'
  | 'checkFailed'
  | 'notChecked'
  | 'noLink'
  | 'uploadFailed'
  | 'startFailed'
  | 'dropped';

export const RunControlButton = { Play: 0, Stop: 1, Back: 2 } as const;
export type RunControlButton = (typeof RunControlButton)[keyof typeof RunControlButton];

// The status block as the monitor panel shows it, and the link's state.
export interface MonitorState {
  ports: number[]; // порт_1..порт_7
  step: number;
  keys: number;
  relays: number;
  buttons: number;
  a: number;
  b: number;
  runState: number;
  refresh: boolean; // the panel shows the values while this holds
  linkUp: boolean;
  ioCount: number;
  portOpen: boolean;
  down: RunControlButton;
  virtualBoard: boolean;
}

// What the session tells the page; set on the module before it starts.
export interface BoardView {
  portState(portName: string, state: number): void; // 0 opening, 1 open, 2 failed
  beep(): void;
  messageBox(text: string): void;
  eepromError(): void;
  portReopened(): void;
}
