// The names the kept programs get as files in an archive, and back: a name any system can make a file
// of (no folder, no sign a file system refuses, not too long), ending in .txt, and no two the same in
// one archive (the systems that fold case count "А.txt" and "а.txt" as one file).

const extension = '.txt';
// Windows refuses these in a file name; the others refuse some of them. Control characters too.
const refused = /[\\/:*?"<>|\u0000-\u001f\u007f]/g;
// Names Windows keeps for its devices, whatever follows the dot.
const deviceNames = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])$/i;
// In UTF-16 units: a name well within what every file system takes (255 bytes of UTF-8).
const longest = 80;
export const fallbackName = 'программа';

// The file name one kept program is written under, before it is told apart from the others.
export function safeFileName(name: string): string {
  let base = name.replace(refused, '_').trim();
  if (base.toLowerCase().endsWith(extension)) base = base.slice(0, -extension.length);
  // A trailing dot or blank is dropped by Windows; a leading dot hides the file.
  base = base.replace(/^[.\s]+|[.\s]+$/g, '');
  if (deviceNames.test(base)) base = `${base}_`;
  if (base.length > longest) base = base.slice(0, longest).trimEnd();
  return `${base || fallbackName}${extension}`;
}

// Every name made safe and told apart from those before it: "огни.txt", "огни (2).txt", ...
export function uniqueFileNames(names: readonly string[]): string[] {
  const taken = new Set<string>();
  return names.map((name) => {
    const safe = safeFileName(name);
    const base = safe.slice(0, -extension.length);
    let candidate = safe;
    for (let n = 2; taken.has(candidate.toLowerCase()); ++n) candidate = `${base} (${n})${extension}`;
    taken.add(candidate.toLowerCase());
    return candidate;
  });
}

// What an archive's entry is called as a kept program: its file name without the folders it was in.
// Undefined for an entry that is no program file (a folder, another kind of file, the archiver's own).
export function programNameOfEntry(path: string): string | undefined {
  const name = path.slice(path.replace(/\\/g, '/').lastIndexOf('/') + 1);
  if (!name.toLowerCase().endsWith(extension) || name.length === extension.length) return undefined;
  if (path.startsWith('__MACOSX/') || name.startsWith('._')) return undefined;
  return name;
}
