// The page's task checker against the native one: the same minute of a busy counting blink judged by
// the WebAssembly core in Node (best of 5), beside bench_task's figure for the build it names. The
// page's goal is within twice the native time. A verdict that is not the expected one ends the run
// with no figure.
//   node bench/web_task_bench.mjs [CORE_DIR] [BENCH_TASK]
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const coreDir = resolve(process.argv[2] ?? 'build-web/core/web/core');
const benchTask = resolve(process.argv[3] ?? 'build/bench/bench_task');
const { default: createCore } = await import(pathToFileURL(resolve(coreDir, 'quorvel_core.mjs')).href);
const core = await createCore({ wasmBinary: readFileSync(resolve(coreDir, 'quorvel_core.wasm')) });

const task = 'задача: Мигалка\nтекст:\nт\nвремя: 70 с\nпроверки:\nстарт\n' +
  '1. Мигает минуту.\n порт_1 мигает: вкл 500 мс, выкл 500 мс, 60 раз\n';
const counting = 'метка_1:\nпорт_1 = вкл\nА=0\nметка_2:\nА=А+1\nесли А<166 тогда переход метка_2\nпорт_1 = выкл\nА=0\n' +
  'метка_3:\nА=А+1\nесли А<166 тогда переход метка_3\nпереход метка_1\n';

const lesson = new core.LessonTask(Array.from(Buffer.from(task, 'utf8')));
let best = Infinity;
try {
  if (lesson.errors().length) throw new Error(`the task does not read: ${lesson.errors()[0]}`);
  for (let i = 0; i < 5; ++i) {
    const start = performance.now();
    const verdict = lesson.check(counting);
    best = Math.min(best, performance.now() - start);
    if (!verdict.allPassed || verdict.endMs < 60000) throw new Error(`a wrong verdict: ${verdict.said} at ${verdict.endMs} ms`);
  }
} catch (error) {
  console.error(`web_task_bench: ${error.message}`);
  process.exit(1);
} finally {
  lesson.delete();
}
const native = execFileSync(benchTask, { encoding: 'utf8' });
const counted = /([\d.]+) ms counting/.exec(native);
if (!counted) {
  console.error(`web_task_bench: bench_task said no figure:\n${native}`);
  process.exit(1);
}
const ratio = best / Number(counted[1]);
console.log(`a counting blink over 60 s of board time, best of 5: page ${best.toFixed(2)} ms, native ${counted[1]} ms, ` +
  `${ratio.toFixed(2)} × (goal ≤ 2 ×)`);
