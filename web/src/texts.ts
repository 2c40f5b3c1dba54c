// The window's texts, as the desktop shows them.

export const appTitle = 'Quorvel VX5-20 v2.0';

export const messages = {
  changed: 'программа изменена...',
  utf8File: 'файл был в UTF-8: запись в CP1251, CR LF',
  ignoredText: 'текст после команды не выполняется',
  consoleKey: 'редактор или консоль ( F10 )',
  newProgramHeader: '//------- программа Quorvel -------',
  fileFilter: 'Файлы программ Quorvel',
  askSaveChanges: (name: string) => `Сохранить изменения в ${name}?`,
  askRecover: (file: string) =>
    file ? `Восстановить несохранённую программу ${file}?` : 'Восстановить несохранённую программу?',
  cannotOpen: (name: string) => `Cannot open file ${name}`,
  cannotCreate: (name: string) => `Cannot create file ${name}`,
  tooLarge: (name: string, limit: number) => `Файл ${name} больше ${limit} байт: это не программа Quorvel.`,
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
  ok: 'OK',
};

// The message field's colours: the desktop's named colours.
export type MessageColour = 'black' | 'red' | 'blue' | 'green';
