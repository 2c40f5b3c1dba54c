// Whether this is the page's very first visit in this browser: nothing of it kept here yet. The first
// visit leaves its mark, so a reload or a later visit starts as every visit did before. Without a
// local storage the page cannot tell, and starts as on a later visit.
export const visitedKey = 'quorvel.visited';

export function takeFirstVisit(storage: Storage | undefined): boolean {
  if (!storage) return false;
  try {
    // Anything kept (the settings, unsaved work) means the page was here before, whatever its version.
    const first = storage.getItem(visitedKey) === null && storage.length === 0;
    storage.setItem(visitedKey, '1');
    return first;
  } catch {
    return false;
  }
}
