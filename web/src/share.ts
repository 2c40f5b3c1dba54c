// "Поделиться": a link to this page that carries the program (and the open lesson task) in its
// fragment, which the browser never sends to a server; and such a link opened as new unsaved work, with
// the question before unsaved work is replaced, as opening a file asks it. The fragment's framing and
// limits are the core's (the window and quorvel-cli make the same links); the compression is the
// browser's own zlib, and inflating stops at the core's limit, however small the compressed part.
import { page, setAction } from './actions';
import { announce } from './announcer';
import type { PageContext } from './context';
import { showLinkToCopy } from './dialogs';
import { messages } from './texts';

// The lesson task's side, which the task part fills in: the open task's file, and a task read from a
// link, shown only once the program has gone in.
export interface TaskForLinks {
  bytes(): Uint8Array | undefined;
  // undefined when the bytes are no task (nothing changed); else how to show it, or give it up.
  prepare(bytes: Uint8Array): { show(): void; drop(): void } | undefined;
}
export const taskForLinks: { current?: TaskForLinks } = {};

function streamed(bytes: Uint8Array, through: CompressionStream | DecompressionStream): ReadableStreamDefaultReader<Uint8Array> {
  return new Blob([bytes as Uint8Array<ArrayBuffer>]).stream().pipeThrough(through).getReader() as ReadableStreamDefaultReader<Uint8Array>;
}

function joined(chunks: Uint8Array[], size: number): Uint8Array {
  const whole = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    whole.set(chunk, at);
    at += chunk.length;
  }
  return whole;
}

export async function deflate(bytes: Uint8Array): Promise<Uint8Array> {
  const reader = streamed(bytes, new CompressionStream('deflate'));
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return joined(chunks, size);
    chunks.push(value);
    size += value.length;
  }
}

// The zlib format's check of the inflated bytes, which is its stream's last four bytes.
function adler32(bytes: Uint8Array): number {
  let a = 1;
  let b = 0;
  for (const byte of bytes) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return ((b << 16) | a) >>> 0;
}

function endsWithCheckOf(stream: Uint8Array, inflated: Uint8Array): boolean {
  if (stream.length < 4) return false;
  return new DataView(stream.buffer, stream.byteOffset + stream.length - 4, 4).getUint32(0) === adler32(inflated);
}

// One whole zlib stream, read chunk by chunk and given up past limit bytes; undefined when broken, cut
// short, followed by anything, or too large. (Chromium refuses bytes after the stream itself, not
// every DecompressionStream does: the check at its end tells them too.)
export async function inflate(bytes: Uint8Array, limit: number): Promise<Uint8Array | undefined> {
  try {
    const reader = streamed(bytes, new DecompressionStream('deflate'));
    const chunks: Uint8Array[] = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        const whole = joined(chunks, size);
        return endsWithCheckOf(bytes, whole) ? whole : undefined;
      }
      size += value.length;
      if (size > limit) {
        await reader.cancel().catch(() => {});
        return undefined;
      }
      chunks.push(value);
    }
  } catch {
    return undefined;
  }
}

// The address without its fragment: the page a link opens.
function pageAddress(): string {
  const href = location.href;
  const hash = href.indexOf('#');
  return hash < 0 ? href : href.slice(0, hash);
}

let openFromAddress: (() => Promise<void>) | undefined;

// The link in the address when the page started (once the kept work has been offered back).
export function openLinkInAddress(): Promise<void> {
  return openFromAddress?.() ?? Promise.resolve();
}

export function startShare(ctx: PageContext): void {
  const { core, view: v, files } = ctx;
  const texts = core.shareTexts();
  const say = (text: string, colour: 'blue' | 'red') => {
    v.message.show(text, colour);
    announce(text);
  };

  setAction('share', async () => {
    if (page.consoleMode || page.modalOpen) return;
    const encoded = core.encodeFile(v.text());
    if (encoded.invalidLine !== 0 || !encoded.bytes) {
      const invalid = core.adviseLine(v.editor.view.state.doc.line(encoded.invalidLine).text).text;
      say(messages.invalidLine(encoded.invalidLine, invalid), 'red');
      return;
    }
    if (encoded.bytes.length > core.maxSharedBytes) return say(texts.tooLarge, 'red');
    const task = taskForLinks.current?.bytes();
    const fragment = core.shareFragment(await deflate(encoded.bytes), task ? await deflate(task) : null);
    const link = `${pageAddress()}#${fragment}`;
    try {
      await navigator.clipboard.writeText(link);
    } catch {
      say(texts.notCopied, 'red');
      await showLinkToCopy(texts.notCopied, link);
      return;
    }
    say(task ? texts.copiedWithTask : texts.copied, 'blue');
  });

  // Read whole before anything changes: a link that cannot be read says so and leaves the editor, the
  // task and the kept work as they were.
  const open = async (fragment: string) => {
    const broken = () => say(texts.broken, 'red');
    const parts = core.readShareFragment(fragment);
    if (!parts) return broken();
    const bytes = await inflate(parts.program, core.maxSharedBytes);
    const taskBytes = parts.task ? await inflate(parts.task, core.maxSharedBytes) : undefined;
    if (!bytes || (parts.task && !taskBytes)) return broken();
    const program = core.readSharedProgram(bytes);
    if (!program) return broken();
    const task = taskBytes ? taskForLinks.current?.prepare(taskBytes) : undefined;
    if (taskBytes && !task) return broken();
    if (!(await files.mayDiscardText())) {
      task?.drop();
      v.editor.focus();
      return;
    }
    v.textReplaced();
    v.editor.setText(program.text);
    v.message.clear();
    v.program.recovered(v.text(), ''); // new work that no file holds: unsaved, and kept as such
    v.fileHandle = undefined;
    v.update();
    task?.show();
    v.editor.focus();
  };

  // The fragment goes from the address first, so a reload does not put the link's program over the
  // pupil's edits; a link pasted into the address bar of the open page arrives as a change of it.
  const take = async () => {
    const fragment = location.hash.slice(1);
    if (!fragment || page.consoleMode) return;
    history.replaceState(history.state, '', pageAddress());
    await open(fragment);
  };
  openFromAddress = take;
  window.addEventListener('hashchange', () => void take());
}
