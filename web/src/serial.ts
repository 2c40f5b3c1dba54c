// A real board over the browser's serial port (Web Serial): opened with the desktop's line settings
// (57600 baud, 8N1, no flow control, DTR and RTS off), its bytes handed to the core's line
// "webserial". A port granted on an earlier visit is used again without asking, and one that is
// unplugged and comes back is taken up again: the session's own retry then reopens it, as the
// desktop's does.
import { exclusive } from './actions';
import type { PageContext } from './context';
import type { BoardSession } from './session';
import { boardTexts } from './texts';

export const serialLineName = 'webserial';
export const lineOptions = { baudRate: 57600, dataBits: 8, stopBits: 1, parity: 'none', flowControl: 'none' } as const;

interface SerialPortLike {
  open(options: typeof lineOptions): Promise<void>;
  close(): Promise<void>;
  setSignals(signals: { dataTerminalReady?: boolean; requestToSend?: boolean }): Promise<void>;
  readable: ReadableStream<Uint8Array> | null;
  writable: WritableStream<Uint8Array> | null;
  getInfo?(): { usbVendorId?: number; usbProductId?: number };
}

interface SerialLike extends EventTarget {
  requestPort(): Promise<SerialPortLike>;
  getPorts(): Promise<SerialPortLike[]>;
}

function serial(): SerialLike | undefined {
  return (navigator as unknown as { serial?: SerialLike }).serial;
}

let current: SerialPortLike | undefined;
// Set once a granted port was opened, so the next visit knows whether the browser forgot it.
const grantedKey = 'quorvel.serialPortGranted';
let watching = false;

// Opens the port and joins it to the core's line; false when it cannot be opened.
async function takeUp(session: BoardSession, port: SerialPortLike): Promise<boolean> {
  try {
    await port.open(lineOptions);
    await port.setSignals({ dataTerminalReady: false, requestToSend: false });
  } catch {
    return false;
  }
  current = port;
  try {
    localStorage.setItem(grantedKey, '1');
  } catch {
    // Storage refused: the next visit only misses the hint.
  }
  const writer = port.writable!.getWriter();
  session.attachSerialLine((bytes) => void writer.write(bytes).catch(() => {}));
  void (async () => {
    const reader = port.readable!.getReader();
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        if (value) session.serialReceived(value);
      }
    } catch {
      // The device went away: the line hangs up below.
    }
    reader.releaseLock();
    writer.releaseLock();
    if (current === port) session.serialGone();
  })();
  watchComings(session);
  return true;
}

// The same port plugged in again: its line is back, and the session's retry reopens it.
function watchComings(session: BoardSession): void {
  const s = serial();
  if (!s || watching) return;
  watching = true;
  s.addEventListener('connect', (e) => {
    const port = e.target as unknown as SerialPortLike;
    if (port === current) void takeUp(session, port);
  });
}

export async function reuseGrantedPort(ctx: PageContext, session: BoardSession): Promise<boolean> {
  const s = serial();
  if (!s) {
    ctx.message.show(boardTexts.noWebSerial, 'black');
    return false;
  }
  const [port] = await s.getPorts();
  if (!port) {
    // Granted before, forgotten now: the adapter has no serial number the browser could know it by.
    if (localStorage.getItem(grantedKey)) ctx.message.show(boardTexts.grantAgain, 'black');
    return false;
  }
  if (!(await takeUp(session, port))) return false;
  await session.openPort(serialLineName);
  return true;
}

// Asks the browser for a port and opens the session on it; true when the session opened it.
export async function connectSerial(ctx: PageContext, session: BoardSession): Promise<boolean> {
  const s = serial();
  if (!s) {
    ctx.message.show(boardTexts.noWebSerial, 'black');
    return false;
  }
  let opened = false;
  await exclusive(async () => {
    let port: SerialPortLike;
    try {
      port = await s.requestPort();
    } catch {
      return; // the user chose none
    }
    if (port !== current && !(await takeUp(session, port))) return;
    await session.openPort(serialLineName);
    opened = session.monitor().portOpen;
  });
  return opened;
}
