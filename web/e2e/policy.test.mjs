// The page under its Content-Security-Policy, as a school's server or ours serves it: the policy is in
// the page and in our server's header, it is in force (a string is never run as script), and nothing the
// page does meets it. This test never bypasses the policy.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { contentSecurityPolicy } from '../site_policy.mjs';
import { button, editorOf, linkUp, messageOf, openPage, startHarness, typeProgram, waitForText } from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// Every violation the page meets, from its first script on.
const watchViolations = () => {
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) =>
    window.__violations.push(`${e.violatedDirective}: ${e.blockedURI} ${e.sourceFile}:${e.lineNumber}`),
  );
};

describe('the Content-Security-Policy', () => {
  test('is in the page and in the header, and holds', async () => {
    const answer = await fetch(harness.url);
    assert.equal(answer.headers.get('content-security-policy'), contentSecurityPolicy);
    const { page, context } = await openPage(harness, { initScripts: [watchViolations] });
    const meta = await page.locator('meta[http-equiv="Content-Security-Policy"]').getAttribute('content');
    assert.equal(meta, contentSecurityPolicy);
    // Script put into the page as text (as an injection would) does not run, and is reported.
    const ran = await page.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.__injected = true;';
      document.head.append(script);
      await new Promise((r) => setTimeout(r, 100));
      return window.__injected === true;
    });
    assert.equal(ran, false);
    assert.match((await page.evaluate(() => window.__violations)).join('\n'), /^script-src/);
    await context.close();
  });

  test('nothing the page does meets it: editing, the check, the upload, the console, help, timeline, settings, an example', async () => {
    const { page, context, errors } = await openPage(harness, { initScripts: [watchViolations] });
    const consoleCsp = [];
    page.on('console', (m) => {
      if (/Content Security Policy|Refused to/i.test(m.text())) consoleCsp.push(m.text());
    });
    await linkUp(page);
    await typeProgram(page, ['метка_1:', 'порт_1 = вкл', 'пауза', 'переход метка_1']);
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check', 4000);
    await page.keyboard.press('F8');
    await waitForText(messageOf(page), (t) => t === 'загрузка программы...ОК', 'the upload');
    await button(page, 'Старт').click();
    await page.keyboard.press('F10');
    const consoleBox = page.getByRole('textbox', { name: 'консоль', exact: true });
    await consoleBox.press('End');
    await page.keyboard.type('порт_2 = вкл');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.querySelector('[aria-label="консоль"]')?.value.endsWith('>>выполняю...  OK\n>'));
    await page.keyboard.press('F10');
    await page.keyboard.press('F1');
    await page.keyboard.press('Alt+T');
    await page.waitForTimeout(500);
    await page.keyboard.press('Alt+T');
    await button(page, 'настройки').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Отменить' }).click();
    await editorOf(page).click();
    await page.keyboard.press('Control+E');
    await page.getByRole('menuitem').first().click();
    await page.getByRole('dialog').getByRole('button', { name: 'Не сохранять' }).click();
    await page.waitForFunction(() => !document.title.includes('прог_0001'));
    await page.waitForTimeout(300);
    assert.deepEqual(await page.evaluate(() => window.__violations), []);
    assert.deepEqual(consoleCsp, []);
    assert.deepEqual(errors, []);
    await context.close();
  });
});
