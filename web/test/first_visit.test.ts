// A first visit: told once, by what the browser keeps; its starter program is the core's and passes
// the check as the page's editor holds it.
import { describe, expect, it } from 'vitest';

import { takeFirstVisit } from '../src/first_visit';
import { settingsKey } from '../src/settings';
import { testCore } from './core';
import { MemoryStorage } from './memory_storage';

describe('the first visit', () => {
  it('is the first only with nothing kept, once, and never without a storage', () => {
    const rows: { what: string; kept: Record<string, string>; failWrites?: boolean; first: boolean }[] = [
      { what: 'nothing kept', kept: {}, first: true },
      { what: 'a visit before', kept: { 'quorvel.visited': '1' }, first: false },
      { what: 'settings of a version before the mark', kept: { [settingsKey]: '{}' }, first: false },
      // The mark cannot be left, so no later visit could be told from it.
      { what: 'a storage that takes no write', kept: {}, failWrites: true, first: false },
    ];
    for (const row of rows) {
      const storage = new MemoryStorage();
      for (const [k, v] of Object.entries(row.kept)) storage.setItem(k, v);
      storage.failWrites = row.failWrites ?? false;
      expect(takeFirstVisit(storage), row.what).toBe(row.first);
      if (!row.failWrites) expect(takeFirstVisit(storage), `${row.what}, then a reload`).toBe(false);
    }
    expect(takeFirstVisit(undefined)).toBe(false);
  });

  it("starts with the core's program, which passes the check and loads words", async () => {
    const core = await testCore();
    const text = core.editorText(core.starterProgram());
    const program = new core.Program();
    const message = program.check(text);
    expect(message.passed, message.text).toBe(true);
    expect(program.imageWordCount()).toBeGreaterThan(0);
    expect(program.checkUpload(text)).toBe('ready');
    program.delete();
  });
});
