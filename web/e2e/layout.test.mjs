// The page on the screens pupils have: a Chromebook (1366 × 650 of page), an old lab PC (1024 × 650)
// and 1280 × 600 (the zoomed ones in layout_zoom.test.mjs). At each, with the help or the timeline open
// too, what the pupil needs is on the screen and nothing stands over anything else: the message field,
// run control, the status bar, the board's buttons and the editor; the console (F10) takes at least
// the editor's room; the tool bar keeps one row, and what does not fit there is in its menu, by the
// same names.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { editorOf, startHarness } from './harness.mjs';
import { checkState, found, needed, openAt, sizes } from './layout_measure.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

describe('the page on the screens pupils have', () => {
  for (const [size, viewport, zoom] of sizes.filter(([, , zoom]) => zoom === 1)) {
    test(`at ${size}: nothing needed below the fold or covered, alone, with the help, with the timeline`, async () => {
      const { page, context, errors } = await openAt(harness, viewport, zoom);
      const parts = await found(page, [['the editor', editorOf(page), '.cm-editor'], ...needed(page)]);
      // Found while hidden: they are shown in their states.
      const help = page.getByRole('complementary', { name: 'справка', exact: true, includeHidden: true });
      const timeline = page.getByRole('region', { name: 'Временная диаграмма', exact: true, includeHidden: true });
      // [the state, its key (pressed again, it goes), the panel it adds to what must not overlap]
      const states = [
        ['the page', undefined, []],
        ['with the help', 'F1', await found(page, [['the help', help]])],
        ['with the timeline', 'Alt+T', await found(page, [['the timeline', timeline]])],
      ];
      for (const [state, key, panels] of states) {
        await editorOf(page).focus();
        if (key) await page.keyboard.press(key);
        await page.waitForTimeout(150);
        await checkState(page, viewport, `${size}, ${state}`, parts, panels);
        await editorOf(page).focus();
        if (key) await page.keyboard.press(key);
      }
      assert.deepEqual(errors, []);
      await context.close();
    });
  }

});
