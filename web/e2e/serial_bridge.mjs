// A real board's line for the page's tests: quorvel-board on a pseudo-terminal, its bytes relayed both
// ways between that device and one WebSocket (the page's fake serial port connects to it). The board
// writes every frame to its trace, which the tests read as the desktop's tests read it.
import { spawn } from 'node:child_process';
import { constants, mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import tty from 'node:tty';

import { WebSocketServer } from 'ws';

import { repo } from './harness.mjs';

export const boardPath = process.env.QUORVEL_BOARD ?? resolve(repo, 'build/tools/quorvel-board');

// Request codes of the line's frames (src/protocol/frame.h).
export const rq = { stop: 1, start: 2, back: 3, status: 16, linkQuery: 18, upload: 36, direct: 37 };
const codeOffset = 3;

// Starts quorvel-board (with its trace) and the bridge on a free local port.
export async function startBridge(boardArgs = []) {
  const dir = mkdtempSync(join(tmpdir(), 'quorvel-web-serial-'));
  const tracePath = join(dir, 'trace');
  const board = spawn(boardPath, ['--trace', tracePath, ...boardArgs], { stdio: ['pipe', 'pipe', 'inherit'] });
  const device = await firstLine(board);
  // The board keeps its side raw; this side only reads and writes bytes.
  const fd = openSync(device, constants.O_RDWR | constants.O_NOCTTY | constants.O_NONBLOCK);
  const input = new tty.ReadStream(fd);
  const output = new tty.WriteStream(fd);

  let client; // the one connected page
  input.on('data', (bytes) => {
    if (client?.readyState === 1) client.send(bytes);
  });
  const server = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await new Promise((r) => server.once('listening', r));
  server.on('connection', (socket) => {
    client?.terminate();
    client = socket;
    socket.on('message', (bytes) => output.write(bytes));
  });

  return {
    url: `ws://127.0.0.1:${server.address().port}/`,
    device,
    // Every frame so far: {ms, received (by the board), code}.
    frames() {
      let text = '';
      try {
        text = readFileSync(tracePath, 'utf8');
      } catch {
        return [];
      }
      return text
        .split('\n')
        .filter((line) => line.trim() !== '')
        .map((line) => {
          const [ms, direction, ...hex] = line.trim().split(/\s+/);
          return { ms: Number(ms), received: direction === 'RX', code: parseInt(hex[codeOffset] ?? '-1', 16) };
        });
    },
    async close() {
      client?.terminate();
      await new Promise((r) => server.close(r));
      input.destroy();
      output.destroy();
      board.kill('SIGTERM');
      if (board.exitCode === null) await new Promise((r) => board.once('exit', r));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The requests the board received from frame n on.
export function received(frames, n = 0) {
  return frames.slice(n).filter((f) => f.received);
}

function firstLine(child) {
  return new Promise((resolvePromise, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error('quorvel-board printed no device within 5 s')), 5000);
    child.once('error', reject);
    child.stdout.on('data', (d) => {
      out += d;
      const lf = out.indexOf('\n');
      if (lf >= 0) {
        clearTimeout(timer);
        resolvePromise(out.slice(0, lf));
      }
    });
  });
}
