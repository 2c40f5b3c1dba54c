// The window's texts, as the desktop shows them.

export const appTitle = 'Quorvel VX5-20 v2.0';

export const messages = {
  changed: 'программа изменена...',
  utf8File: 'файл был в UTF-8: запись в CP1251, CR LF',
  // In the title after Save made a download: not known to be saved.
  downloaded: '(скачан)',
  consoleKey: 'редактор или консоль ( F10 )',
  editorDescription:
    'Tab и Shift+Tab переходят к другим элементам страницы, табуляцию редактор не вставляет. F5 — проверить, F2 — шаг, Ctrl+B — точка остановки',
  newProgramHeader: '//------- программа Quorvel -------',
  coreStopped:
    'ОШИБКА: ядро страницы остановилось (не хватило памяти или сбой). Программа сохранена в браузере: перезагрузите страницу, и она откроется снова.',
  startFailed:
    'ОШИБКА: страница не запустилась, не все её файлы загрузились. Несохранённая программа осталась в браузере: откройте страницу позже.',
  fileFilter: 'Файлы программ Quorvel',
  // A first visit's hint under its starter program.
  runHint: (key: string) => `Нажмите ${key}, чтобы запустить программу на плате`,
  askSaveChanges: (name: string) => `Сохранить изменения в ${name}?`,
  askRecover: (file: string) =>
    file ? `Восстановить несохранённую программу ${file}?` : 'Восстановить несохранённую программу?',
  cannotOpen: (name: string) => `Cannot open file ${name}`,
  cannotCreate: (name: string) => `Cannot create file ${name}`,
  tooLarge: (name: string, limit: number) => `Файл ${name} больше ${limit} байт: это не программа Quorvel.`,
  // An edit that would make the text larger than its program file may be.
  tooLong: (limit: number) => `Не вставлено: в файле программа стала бы больше ${limit} байт.`,
  // The save refuses a line with a character CP1251 cannot represent; the text after the number is the
  // language's own.
  invalidLine: (line: number, text: string) => `[стр.${String(line).padStart(3)}] ${text}`,
  lineCounter: (line: number, count: number) =>
    `стр.=${String(line).padStart(3)} / ${String(count).padStart(3)}`,
};

export const choices = {
  save: 'Сохранить',
  discard: 'Не сохранять',
  cancel: 'Отмена',
  yes: 'Да',
  no: 'Нет',
  reload: 'Перезагрузить',
  later: 'Позже',
  ok: 'OK',
};

// The browser's store of programs: a write that fails is said once, with its reason.
export const storageTexts = {
  notKept: (reason: string) => `программа не сохраняется в браузере: ${reason}`,
  reasons: {
    QuotaExceededError: 'место для данных сайта кончилось',
    NotSupportedError: 'браузер не даёт сайту хранилища (приватное окно или запрет в настройках)',
    SecurityError: 'браузер не даёт сайту хранилища (приватное окно или запрет в настройках)',
    InvalidStateError: 'браузер не даёт сайту хранилища (приватное окно или запрет в настройках)',
    VersionError: 'в другой вкладке открыта новая версия страницы, обновите эту вкладку',
  },
  refused: (name: string) => `браузер отказал в записи (${name})`,
};

// The message field's colours: the desktop's named colours.
export type MessageColour = 'black' | 'red' | 'blue' | 'green';

// The board's texts: the status bar, run control, the upload and the console, as the desktop words them.
export const boardTexts = {
  portOpening: (name: string) => `Порт ${name} - открываю...`,
  portOpen: (name: string) => `Порт ${name} - ОК`,
  portFailed: (name: string) => `Порт ${name} - ошибка`,
  linkUp: (ioCount: number) => `СВЯЗЬ-ОК  ( I/O count: ${String(ioCount).padStart(6, '0')} )`,
  linkDown: '       НЕТ СВЯЗИ !!!    ',
  // Said once when the link goes or comes back, never the blinking text or the count.
  linkLost: 'НЕТ СВЯЗИ',
  linkBack: 'СВЯЗЬ-ОК',
  play: 'Старт',
  stop: 'Стоп',
  back: 'в Исходное',
  monitor: 'монитор',
  step: 'ШАГ',
  uploading: 'загрузка программы...',
  uploaded: 'загрузка программы...ОК',
  uploadFailed: 'загрузка программы...ОШИБКА',
  notChecked: 'Проверь программу и повтори загрузку!',
  noLink: 'Проверь связь с платой и повтори загрузку!',
  eepromError: 'ERROR EEPROM',
  consoleName: 'консоль',
  consoleDescription: 'Enter — выполнить команду; стрелки вверх и вниз — прежние команды; F10 — назад к редактору',
  consoleHeader: ['//---------- консоль управления  ----------', '//   введи команду и нажми Enter', '//', '>'],
  consoleHeaderCleared: ['//---------- консоль управления ----------', '// введи команду и нажми Enter ', '//', '>'],
  virtualBoard: 'виртуальная плата',
  noWebSerial: 'Этот браузер не умеет работать с последовательным портом: работает виртуальная плата.',
  grantAgain: 'Порт платы не запомнен браузером: нажмите «Подключить плату…» ещё раз.',
  useVirtualBoard: 'Работать на виртуальной плате',
};

// The timeline's texts, as the desktop's timeline window words them.
export const timelineTexts = {
  title: 'Временная диаграмма',
  picture: 'сигналы платы во времени',
  rows: 'строки диаграммы',
  pause: 'Пауза',
  pauseHint: 'остановить картину; запись идёт дальше',
  saveCsv: 'Сохранить CSV...',
  saveCsvHint: 'вся запись: строка на каждое изменение',
  savePng: 'Сохранить PNG...',
  savePngHint: 'картина, как она видна, со всеми открытыми строками',
  // The desktop's file dialogs propose these names.
  csvFile: 'timeline.csv',
  pngFile: 'timeline.png',
  // The values as text, for screen readers: at the cursor, or at the picture's right edge.
  values: 'значения',
  valuesAt: (time: string) => `значения в ${time}`,
  signal: 'сигнал',
  value: 'значение',
  changed: 'последнее изменение',
};

// The clock of the status bar, as the desktop's.
export function clockText(now: Date): string {
  const two = (n: number) => String(n).padStart(2, '0');
  return `   ${two(now.getDate())}.${two(now.getMonth() + 1)}.${now.getFullYear()}                   ${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
}

// The settings dialog, as the desktop words it; the port's two choices are the page's own.
export const settingsTexts = {
  caption: 'Quorvel  Настройки',
  editor: '  Редактор  ',
  background: 'цвет фона',
  text: 'цвет текста',
  backgrounds: ['черный', 'синий', 'белый'],
  texts: ['черный', 'желтый', 'голубой', 'синий', 'белый'],
  example: ' пример текста',
  highlight: 'подсвечивать команды',
  highlightHint: 'слова команд, значения, метки и заметки своим цветом',
  link: '  Связь  ',
  port: 'порт связи',
  ports: ['виртуальная плата', 'плата на последовательном порту'],
  speed: 'скорость',
  speeds: ['9600', '19200', '38400', '57600'],
  cancel: 'Отменить',
  cancelHint: 'Отменить (Esc)',
  save: 'Сохранить',
  saveHint: 'Сохранить (Enter)',
  notStored: 'браузер не сохранил настройки',
};

// The printout's page number: "стр. 1 из 2".
export const printTexts = {
  pagePrefix: 'стр. ',
  pageOf: ' из ',
};

// Step by step, as the desktop's step bar words it.
export const stepTexts = {
  group: 'пошагово',
  step: 'Шаг',
  stepHint: 'шаг: выполнить одну строку программы',
  runTo: 'До курсора',
  runToHint: 'выполнять программу до строки курсора',
  pace: 'Медленно',
  paceOff: 'Медленно: нет',
  paceOf: (linesPerSecond: number) => `${linesPerSecond} стр./с`,
  paceHint:
    'Медленно: программа идёт строка за строкой в выбранном темпе; точка остановки — щелчок по номеру строки или Ctrl+B',
  said: 'что сделал шаг',
  stoppedBefore: (line: number) => `остановка перед строкой ${line}`,
  offHint: 'пошагово — только на виртуальной плате',
};
