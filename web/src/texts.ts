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

// The side list: the programs the browser keeps, the examples, the lessons' tasks.
export const programsTexts = {
  panel: 'мои программы, примеры и задания',
  mine: 'Мои программы',
  examples: 'Примеры',
  tasks: 'Задания',
  none: 'Пока ни одной: всё, что вы пишете или открываете, появится здесь.',
  unsaved: 'не записана в файл',
  rename: (name: string) => `переименовать ${name}`,
  remove: (name: string) => `удалить ${name}`,
  renameQuestion: 'Новое имя программы:',
  nameField: 'имя программы',
  askRemove: (name: string) => `Удалить программу ${name} из браузера? Её файл, если он есть, останется.`,
  exportCaption: 'В архив…',
  exportName: 'выгрузить все программы в архив',
  importCaption: 'Из архива…',
  importName: 'добавить программы из архива',
  archiveName: 'мои_программы.zip',
  exported: (count: number) => `Программ в архиве: ${count}.`,
  nothingToExport: 'В браузере нет программ: архив не нужен.',
  notEncodable: (name: string, line: number, text: string) =>
    `Архив не записан: в программе ${name} знак, которого нет в CP1251 (стр. ${line}: ${text}).`,
  imported: (count: number) => `Добавлено программ из архива: ${count}.`,
  damaged: (name: string) => `Архив ${name} повреждён или это не архив ZIP: ничего не добавлено.`,
  archiveTooLarge: (name: string, limit: number) => `Архив ${name} больше ${limit} байт: ничего не добавлено.`,
  noPrograms: (name: string) => `В архиве ${name} нет файлов программ (*.txt): ничего не добавлено.`,
  skippedLarge: (names: string[], limit: number) =>
    `Не добавлены, больше ${limit} байт (это не программы Quorvel): ${names.join(', ')}.`,
  notAdded: (reason: string) => `Программы не добавлены: ${reason}`,
  notChanged: (reason: string) => `Не выполнено: ${reason}`,
  notRead: (reason: string) => `Список программ не прочитан: ${reason}`,
  gone: 'Этой программы уже нет: её удалили в другой вкладке.',
  // The browser did not promise to keep the site's data: said once, in the list, not in a box.
  notPersisted: 'Браузер может удалить эти программы, если ему не хватит места: время от времени выгружайте их в архив.',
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
  portFixed: 'Порт платы задан школой: другой выбрать нельзя',
};

// The page's own board's panel: its buttons' second press (held down until pressed again) and its
// sound's mute, each a toggle whose state a screen reader reads as pressed or not.
export const virtualBoardTexts = {
  latch: (button: string) => `закрепить ${button}`,
  latchHint: (button: string) => `${button} остаётся нажатой, пока не нажать здесь ещё раз`,
  mute: 'без звука',
  muteHint: 'без звука: плата не звучит в динамиках компьютера (запоминается)',
  silent: '—',
  // The mute works for this visit; the next one starts as it was.
  muteNotStored: (muted: boolean) =>
    `браузер не сохранил настройки: звук платы ${muted ? 'выключен' : 'включён'} только до закрытия страницы`,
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
  pupil: 'имя ученика',
};

// The core keeps a name to this many characters; the field stops there too.
export const maxPupilNameChars = 100;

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
