// A real board over the browser's serial port (Web Serial): opened with the desktop's line settings
// (57600 baud, 8N1, no flow control, DTR and RTS off), its bytes handed to the core's line
// "webserial". A port granted on an earlier visit is used again without asking, and one that is
// unplugged and comes back is taken up again: the session's own retry then reopens it, as the
// desktop's does.
//
// A port that does not open is said as the desktop says it (the core's port owner opens the line and
// fails with the browser's reason: "Порт webserial - ошибка", its message, НЕТ СВЯЗИ, and an upload
// stops at its link test); the page never goes over to another board without saying so.
import { opening } from './actions';
import type { PageContext } from './context';
import type { BoardSession } from './session';
import { boardTexts } from './texts';

export const serialLineName = 'webserial';
export const lineOptions = { baudRate: 57600, dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none' } as const;

interface PortInfo {
  usbVendorId?: number;
  usbProductId?: number;
}

interface SerialPortLike {
  open(options: typeof lineOptions): Promise<void>;
  close(): Promise<void>;
  setSignals(signals: { dataTerminalReady?: boolean; requestToSend?: boolean }): Promise<void>;
  readable: ReadableStream<Uint8Array> | null;
  writable: WritableStream<Uint8Array> | null;
  getInfo?(): PortInfo;
}

interface SerialLike extends EventTarget {
  requestPort(): Promise<SerialPortLike>;
  getPorts(): Promise<SerialPortLike[]>;
}

function serial(): SerialLike | undefined {
  return (navigator as unknown as { serial?: SerialLike }).serial;
}

// Errors after which the port stays open and its readable is a new stream: the line is read on.
const lineErrors = new Set(['BreakError', 'FramingError', 'ParityError', 'BufferOverrunError']);

let current: SerialPortLike | undefined; // the port taken up last
let reading = false; // its bytes are read (false once it went away)
let reader: ReadableStreamDefaultReader<Uint8Array> | undefined; // the one reading it now
let readingEnded: Promise<void> = Promise.resolve(); // once its reading and writing let go of it
let lastInfo: PortInfo | undefined; // which adapter it is, to know it when it is plugged in again
// Set once a granted port was opened, so the next visit knows whether the browser forgot it.
const grantedKey = 'quorvel.serialPortGranted';
let watching = false;

// Opens the port and joins it to the core's line; false when it cannot be opened, and the core's line
// then fails with the browser's reason. A port half opened (its lines refused) is closed again.
async function takeUp(session: BoardSession, port: SerialPortLike): Promise<boolean> {
  if (current && current !== port) await letGo(current);
  try {
    await port.open(lineOptions);
  } catch (error) {
    session.serialFailed(nameOf(error), false);
    return false;
  }
  try {
    await port.setSignals({ dataTerminalReady: false, requestToSend: false });
  } catch (error) {
    await port.close().catch(() => {});
    session.serialFailed(nameOf(error), true);
    return false;
  }
  current = port;
  lastInfo = port.getInfo?.();
  try {
    localStorage.setItem(grantedKey, '1');
  } catch {
    // Storage refused: the next visit only misses the hint.
  }
  const writer = port.writable!.getWriter();
  session.attachSerialLine((bytes) => void writer.write(bytes).catch(() => {}));
  reading = true;
  readingEnded = (async () => {
    await readLine(session, port);
    writer.releaseLock();
    if (current !== port) return;
    reading = false;
    session.serialGone();
  })();
  watchComings(session);
  return true;
}

// Reads the port until it goes away. A line error (a break, a framing, parity or overrun error) ends
// only the stream it came in: the port gives a new one, which is read on.
async function readLine(session: BoardSession, port: SerialPortLike): Promise<void> {
  while (port.readable && current === port) {
    const streamReader = port.readable.getReader();
    reader = streamReader;
    try {
      for (;;) {
        const { value, done } = await streamReader.read();
        if (done) return; // given up (letGo)
        if (value) session.serialReceived(value);
      }
    } catch (error) {
      if (!lineErrors.has(nameOf(error))) return; // the device went away
    } finally {
      streamReader.releaseLock();
      reader = undefined;
    }
  }
}

// The port taken up before is given up: its reading stops and it is closed.
async function letGo(port: SerialPortLike): Promise<void> {
  if (current === port) current = undefined;
  reading = false;
  await reader?.cancel().catch(() => {});
  await readingEnded;
  await port.close().catch(() => {});
}

function nameOf(error: unknown): string {
  return error instanceof DOMException || error instanceof Error ? error.name : 'Error';
}

// A board plugged in again: the browser hands out a new port object for it, known by its adapter's
// vendor and product (when it is the only such port); its line is back, and the session's retry
// reopens it.
function watchComings(session: BoardSession): void {
  const s = serial();
  if (!s || watching) return;
  watching = true;
  s.addEventListener('connect', () => {
    void (async () => {
      if (reading || !lastInfo) return;
      const same = (await s.getPorts()).filter((p) => {
        const info = p.getInfo?.() ?? {};
        return info.usbVendorId === lastInfo?.usbVendorId && info.usbProductId === lastInfo?.usbProductId;
      });
      if (same.length === 1 && !reading) await takeUp(session, same[0]!);
    })();
  });
}

// The port granted on an earlier visit, opened as the page starts. 'none' when the browser gives none
// (the page then starts on its own board); 'failed' when it did not open (said, and the link is down).
export async function reuseGrantedPort(ctx: PageContext, session: BoardSession): Promise<'open' | 'failed' | 'none'> {
  const s = serial();
  if (!s) {
    ctx.message.show(boardTexts.noWebSerial, 'black');
    return 'none';
  }
  const [port] = await s.getPorts();
  if (!port) {
    // Granted before, forgotten now: the adapter has no serial number the browser could know it by.
    if (localStorage.getItem(grantedKey)) ctx.message.show(boardTexts.grantAgain, 'black');
    return 'none';
  }
  const opened = await takeUp(session, port);
  await session.openPort(serialLineName);
  return opened ? 'open' : 'failed';
}

// Asks the browser for a port and opens the session on it; true when the session opened it. A port
// that does not open is said, and no board is on the line then. taken: the port is open in the browser
// (called before the session's opening ends, so a reload at once already finds the choice kept).
export async function connectSerial(ctx: PageContext, session: BoardSession, taken: () => void): Promise<boolean> {
  const s = serial();
  if (!s) {
    ctx.message.show(boardTexts.noWebSerial, 'black');
    return false;
  }
  let opened = false;
  await opening(async () => {
    let port: SerialPortLike;
    try {
      port = await s.requestPort();
    } catch {
      return; // the user chose none
    }
    // The port is taken up once an opening that runs (the page's start) has ended: the session is told
    // of the port between its waits, never inside one.
    await session.openingEnded();
    // The port in use and read needs no new opening; one whose reading ended is closed and opened anew.
    if (port !== current || !reading) {
      if (port === current) await letGo(port);
      if (await takeUp(session, port)) taken();
    } else {
      taken();
    }
    await session.openPort(serialLineName);
    opened = session.monitor().portOpen;
  });
  return opened;
}
