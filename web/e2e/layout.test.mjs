// The page on the screens pupils have: a Chromebook (1366 × 650 of page), an old lab PC (1024 × 650)
// and 1280 × 600 (the zoomed ones in layout_zoom.test.mjs). At each, with the help or the timeline open
// too, what the pupil needs is on the screen and nothing stands over anything else: the message field,
// run control, the status bar, the board's buttons and the editor; the console (F10) takes at least
// the editor's room; the tool bar keeps one row, and what does not fit there is in its menu, by the
// same names.
import { after, before, describe, test } from 'node:test';

import { startHarness } from './harness.mjs';
import { checkEachState, sizes } from './layout_measure.mjs';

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
      await checkEachState(harness, size, viewport, zoom);
    });
  }

});
