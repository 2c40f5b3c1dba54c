// The page's words around a lesson task. What a check expected and what the board did, the errors of a
// task file and the program check's message are the core's; these only frame them.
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
  handIn: 'сдать работу: проверить и записать её в файл для учителя',
  handInCaption: 'Сдать работу',
  handInFilter: 'Сданная работа (*.txt)',
  askName: 'Ваши фамилия и имя (их запишут в сданную работу):',
  nameNotStored: 'браузер не сохранил имя: его спросят при следующей сдаче',
  handedIn: (name: string) => `работа сдана: ${name}`,
  handedInDownload: (name: string) => `работа сдана в загрузки браузера: ${name}`,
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
