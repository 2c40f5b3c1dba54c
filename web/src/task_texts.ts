// The page's words around a lesson task. What a check expected and what the board did, the errors of a
// task file and the program check's message are the core's; these only frame them.
import type { CheckVerdict, TaskVerdict } from './core_types';

export const taskTexts = {
  panel: 'задание',
  menu: 'задание',
  fromFile: 'из файла…',
  fileFilter: 'Задание (*.task)',
  lessons: 'задания к примерам',
  text: 'текст задания',
  check: 'проверить задание',
  checkCaption: 'Проверить задание',
  checks: 'проверки задания',
  expected: 'ожидалось: ',
  seen: 'на деле: ',
  boardTime: (time: string) => ` (время платы ${time})`,
  showCheck: (number: number) => `проверка ${number} на диаграмме`,
  onTimeline: 'на диаграмме',
  toLine: (line: number) => `к строке ${line}`,
  programFailed: 'программа не прошла проверку:',
  noTask: 'задание не открыто: откройте его кнопкой «Задание» ( Ctrl+D )',
  badFile: (name: string, errors: string[]) => `Файл ${name} не прочитан как задание:\n${errors.join('\n')}`,
  // Beside the timeline's Pause while it shows a task's run: back to the board's own record, live.
  back: 'к плате',
  backHint: 'запись платы, вживую',
  runInfo: (number: number, time: string, expected: string) =>
    `проверка задания ${number}, время платы ${time}: ожидалось ${expected}`,
};

export function passedText(verdict: TaskVerdict): string {
  return `пройдено ${verdict.passed} из ${verdict.total}`;
}

// The verdict in one sentence, as the live region says it and the message field shows it.
export function verdictSaid(verdict: TaskVerdict, firstFailed: CheckVerdict | undefined): string {
  if (!verdict.program.passed) return `задание: ${taskTexts.programFailed} ${verdict.program.text.trim()}`;
  const head = `задание: ${passedText(verdict)}`;
  return firstFailed ? `${head}; не пройдена проверка ${firstFailed.number}: ${firstFailed.message}` : head;
}
