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
  hasImageOf(text: string): boolean;
  name(): string;
  file(): string;
  recovered(text: string, file: string): void;
  imageWordCount(): number;
  delete(): void;
}

export interface QuorvelCore {
  classifyLine(line: string): WordSpan[];
  adviseLine(line: string): LineAdvice;
  readFileBytes(bytes: Uint8Array): FileRead;
  encodeFile(text: string): EncodedFile;
  maxProgramFileBytes: number;
  checkStartedText: string;
  defaultProgramName: string;
  Program: { new (): Program };
}
