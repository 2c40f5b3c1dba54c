// The page for a keyboard and a screen reader: every control named, the tool buttons with their keys,
// Tab through the page in its order with the focus always seen, the outcomes said through the one live
// region, the monitor's cells and the board's lamps named with their state, Escape closing every panel
// and dialog, and the window whole at the browser's zoom of 150 % and 200 %.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import {
  button,
  editorOf,
  linkUp,
  messageOf,
  monitorName,
  openPage,
  startHarness,
  typeProgram,
  until,
  visitedBefore,
  waitForText,
} from './harness.mjs';

let harness;
before(async () => {
  harness = await startHarness();
});
after(async () => {
  await harness?.close();
});

// Out of sight and, while it has nothing to say, empty: Playwright takes it for hidden then.
const announcer = (page) => page.getByRole('status', { name: 'объявления', exact: true, includeHidden: true });

// Every interactive node of the accessibility tree as Chromium gives it to a screen reader, and those
// of them that have no name.
const interactive = new Set([
  'button',
  'checkbox',
  'combobox',
  'link',
  'listbox',
  'menuitem',
  'radio',
  'slider',
  'spinbutton',
  'switch',
  'tab',
  'textbox',
]);
async function unnamedControls(page) {
  const cdp = await page.context().newCDPSession(page);
  const { nodes } = await cdp.send('Accessibility.getFullAXTree');
  const focusable = (n) => n.properties?.some((p) => p.name === 'focusable' && p.value.value);
  const controls = nodes.filter(
    (n) => !n.ignored && (interactive.has(n.role?.value) || (focusable(n) && n.role?.value !== 'RootWebArea')),
  );
  const unnamed = [];
  for (const n of controls.filter((n) => !(n.name?.value ?? '').trim())) {
    const { node } = await cdp.send('DOM.describeNode', { backendNodeId: n.backendDOMNodeId });
    const attributes = node.attributes ?? [];
    // Focusable by the page's script only (CodeMirror's scroller), never by Tab: no control.
    if (!interactive.has(n.role?.value) && attributes[attributes.indexOf('tabindex') + 1] === '-1') continue;
    unnamed.push(`${n.role?.value} ${node.localName} ${node.attributes?.join(' ')}`);
  }
  await cdp.detach();
  return { count: controls.length, unnamed };
}

// The focused element: [role, name] found by role, with whether its focus is drawn.
async function focusedIs(page, role, name) {
  // The editor marks itself focused a moment after the focus comes (CodeMirror's own update): wait for it.
  for (let tries = 0; ; ++tries) {
    const seen = await focusState(page, role, name);
    if (!seen.focused || seen.outline || tries >= 20) return seen;
    await page.waitForTimeout(100);
  }
}

async function focusState(page, role, name) {
  const target = page.getByRole(role, { name, exact: true });
  return target.evaluate((e) => {
    const active = document.activeElement;
    if (!active || !(e === active || e.contains(active))) return { focused: false };
    // The editor draws its focus on its frame, every other control on itself.
    const ringed = active.closest('.cm-editor') ?? active;
    const style = getComputedStyle(ringed);
    return { focused: true, outline: style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2 };
  });
}

const toolBar = [
  ['button', 'новый...'],
  ['button', 'открыть файл с программой'],
  ['button', 'открыть пример'],
  ['button', 'задание'],
  ['button', 'мои программы, примеры и задания'],
  ['button', 'записать программу в файл'],
  ['button', 'распечатать программу'],
  ['button', 'поделиться ссылкой на программу'],
  ['button', 'временная диаграмма'],
  ['button', 'настройки'],
  ['button', 'справка'],
  ['button', 'проверить программу'],
  ['button', 'проверить, загрузить и запустить'],
  ['button', 'загрузить программу в плату'],
  ['button', 'Подключить плату…'],
];
const editorAndSteps = [
  ['textbox', 'программа'],
  ['button', 'шаг: выполнить одну строку программы'],
  ['button', 'выполнять программу до строки курсора'],
  ['combobox', 'Медленно'],
];
const timelineBar = [
  ['button', 'Пауза'],
  ['button', 'Сохранить CSV...'],
  ['button', 'Сохранить PNG...'],
  ['group', 'строки диаграммы'],
  ['region', 'значения'],
];
const monitorAndBoard = [
  ['button', 'Старт'],
  ['button', 'Стоп'],
  ['button', 'в Исходное'],
  ['button', 'без звука'],
  ['button', 'кн_1'],
  ['button', 'закрепить кн_1'],
  ['button', 'кн_2'],
  ['button', 'закрепить кн_2'],
  ['button', 'кн_3'],
  ['button', 'закрепить кн_3'],
  ['button', 'кн_4'],
  ['button', 'закрепить кн_4'],
];

describe('names, roles and values', () => {
  test('no control is without a name, in every panel and dialog', async () => {
    const { page, context, errors } = await openPage(harness);
    await linkUp(page);
    // [the state, how it comes, how many controls it has at least (a modal dialog hides the rest)]
    const states = [
      ['the window', async () => {}, 25],
      ['the help', () => page.keyboard.press('F1'), 35],
      ['the timeline', () => page.keyboard.press('Alt+T'), 40],
      // Its kept programs, examples and tasks, beside the timeline.
      ['the side list', () => page.keyboard.press('Alt+M'), 55],
      ['the examples', () => page.keyboard.press('Control+E'), 50],
      ['a task, checked', async () => {
        await page.keyboard.press('Escape');
        await button(page, 'задание').click();
        await page.getByRole('menuitem', { name: 'Своя мигалка', exact: true }).click();
        await page.getByRole('complementary', { name: 'задание', exact: true }).waitFor();
        await page.keyboard.press('Control+K');
      }, 45],
      ['the settings', async () => {
        await page.keyboard.press('Escape');
        await button(page, 'настройки').click();
      }, 6],
      ['the about box', async () => {
        await page.keyboard.press('Escape');
        await page.getByRole('button', { name: 'О программе...' }).click();
      }, 1],
      ['the console and its help', async () => {
        await page.keyboard.press('Escape');
        await page.keyboard.press('F10');
      }, 20],
    ];
    for (const [state, enter, least] of states) {
      await enter();
      await page.waitForTimeout(150);
      const { count, unnamed } = await unnamedControls(page);
      assert.ok(count >= least, `${state}: ${count} controls`);
      assert.deepEqual(unnamed, [], state);
    }
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("a tool button's name is its hint without the key, which aria-keyshortcuts gives", async () => {
    const { page, context } = await openPage(harness);
    const rows = [
      ['новый...', 'новый... ( Alt+N )', 'Alt+N'],
      ['открыть файл с программой', 'открыть файл с программой ( Ctrl+O )', 'Control+O'],
      ['записать программу в файл', 'записать программу в файл ( Ctrl+S )', 'Control+S'],
      ['временная диаграмма', 'временная диаграмма ( Alt+T )', 'Alt+T'],
      ['справка', 'справка ( F1 )', 'F1'],
      ['проверить программу', 'проверить программу ( F5 )', 'F5'],
      ['проверить, загрузить и запустить', 'проверить, загрузить и запустить ( Ctrl+Enter )', 'Control+Enter'],
      ['загрузить программу в плату', 'загрузить программу в плату ( F8 ) ', 'F8'],
      ['Подключить плату…', 'Подключить плату…', null],
      ['Старт', 'Старт ( Shift+F9 )', 'Shift+F9'],
      ['шаг: выполнить одну строку программы', 'шаг: выполнить одну строку программы ( F2 )', 'F2'],
    ];
    for (const [name, hint, keys] of rows) {
      const b = button(page, name);
      assert.equal(await b.getAttribute('title'), hint, name);
      assert.equal(await b.getAttribute('aria-keyshortcuts'), keys, name);
    }
    await context.close();
  });

  test('a console command shows in the names of the monitor cells and the board lamps', async () => {
    const { page, context, errors } = await openPage(harness);
    await linkUp(page);
    const monitor = page.getByRole('region', { name: 'монитор' });
    const board = page.getByRole('region', { name: 'виртуальная плата' });
    const cellName = (caption) => monitor.getByRole('group', { name: monitorName(caption) }).getAttribute('aria-label');
    assert.equal(await cellName('порт_1'), 'порт_1: 0 (00000000)');
    await page.keyboard.press('F10');
    const consoleBox = page.getByRole('textbox', { name: 'консоль', exact: true });
    for (const command of ['порт_1.3 = 1', 'реле_2 = вкл', 'А = 7']) {
      await consoleBox.press('End');
      await page.keyboard.type(command);
      await page.keyboard.press('Enter');
      await waitForText(announcer(page), (t) => t.includes('OK'), command);
      await page.evaluate(() => (document.getElementById('announcer').textContent = ''));
    }
    await waitForText(monitor.getByRole('group', { name: monitorName('порт_1') }).locator('.value'), (t) => t === '00000100 4', 'порт_1');
    // [the cell, its name; the lamp, its name]
    const rows = [
      ['порт_1', 'порт_1: 4 (00000100)', 'порт_1, линия 3', 'порт_1, линия 3: вкл'],
      ['порт_2', 'порт_2: 0 (00000000)', 'порт_1, линия 2', 'порт_1, линия 2: выкл'],
      ['реле_2', 'реле_2: вкл', 'реле_2', 'реле_2: вкл'],
      ['реле_1', 'реле_1: выкл', 'реле_1', 'реле_1: выкл'],
      ['А', 'А: 7', 'ключ_1', 'ключ_1: выкл'],
    ];
    for (const [caption, name, lamp, lampName] of rows) {
      // The monitor takes the board's state at its next poll.
      await until(`${caption}: "${name}"`, async () => (await cellName(caption)) === name);
      assert.equal(await board.getByRole('img', { name: new RegExp(`^${lamp}: `) }).getAttribute('aria-label'), lampName);
    }
    // The board's buttons say whether the board has them pressed.
    const held = board.getByRole('button', { name: 'кн_2', exact: true });
    assert.equal(await held.getAttribute('aria-pressed'), 'false');
    await held.hover();
    await page.mouse.down();
    await waitForText(monitor.getByRole('group', { name: monitorName('кн_2') }).locator('.value'), (t) => t === 'вкл', 'кн_2');
    assert.equal(await cellName('кн_2'), 'кн_2: вкл');
    await page.waitForTimeout(150);
    assert.equal(await held.getAttribute('aria-pressed'), 'true');
    await page.mouse.up();
    // The status bar's panels are named by what they are; their text is their value.
    for (const name of ['порт', 'связь', 'время'])
      assert.ok(((await page.getByRole('group', { name, exact: true }).textContent()) ?? '').trim() !== '', name);
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the keyboard', () => {
  test('Tab and Shift+Tab go through the page in its order, the focus always drawn', async () => {
    const { page, context, errors } = await openPage(harness, { viewport: { width: 1280, height: 800 } });
    await linkUp(page);
    const walk = async (order) => {
      await button(page, order[0][1]).focus();
      const seen = [];
      for (let i = 0; i < order.length; ++i) {
        if (i > 0) await page.keyboard.press('Tab');
        const [role, name] = order[i];
        const { focused, outline } = await focusedIs(page, role, name);
        assert.ok(focused, `Tab ${i}: ${role} "${name}" after ${seen.join(' → ')}`);
        assert.ok(outline, `${role} "${name}": its focus is drawn`);
        seen.push(name);
      }
      for (let i = order.length - 2; i >= 0; --i) {
        await page.keyboard.press('Shift+Tab');
        const [role, name] = order[i];
        assert.ok((await focusedIs(page, role, name)).focused, `Shift+Tab back to ${role} "${name}"`);
      }
    };
    await walk([...toolBar, ...editorAndSteps, ...monitorAndBoard]);
    // Tab leaves the editor: it inserts nothing.
    await editorOf(page).focus();
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.querySelector('.cm-content').textContent.includes('\t')), false);
    // The timeline's bar and its values come between the step bar and the monitor.
    await page.keyboard.press('Alt+T');
    await walk([...toolBar, ...editorAndSteps, ...timelineBar, ...monitorAndBoard]);
    // A task's panel comes after the board: its check and hand-in, its failed checks' buttons last.
    await button(page, 'задание').click();
    await page.getByRole('menuitem', { name: 'Своя мигалка', exact: true }).click();
    await page.getByRole('complementary', { name: 'задание', exact: true }).waitFor();
    await page.keyboard.press('Control+K');
    await page.getByRole('button', { name: 'проверка 2 на диаграмме' }).waitFor();
    await page.keyboard.press('ArrowRight'); // the keyboard again after the clicks: its focus is drawn
    await walk([
      ...monitorAndBoard.slice(-1),
      ['document', 'текст задания'],
      ['button', 'проверить задание'],
      ['button', 'сдать работу: проверить и записать её в файл для учителя'],
      ['button', 'проверка 2 на диаграмме'],
    ]);
    // The values, while the keyboard is in them, are shown.
    await page.getByRole('region', { name: 'значения', exact: true }).focus();
    assert.ok(((await page.getByRole('region', { name: 'значения', exact: true }).boundingBox())?.height ?? 0) > 20);
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('Escape closes every panel, menu and dialog', async () => {
    const { page, context, errors } = await openPage(harness);
    await linkUp(page);
    const help = page.getByRole('complementary', { name: 'справка', exact: true });
    const timeline = page.getByRole('region', { name: 'Временная диаграмма', exact: true });
    const task = page.getByRole('complementary', { name: 'задание', exact: true });
    const programs = page.getByRole('complementary', { name: 'мои программы, примеры и задания', exact: true });
    // [what, how it opens, where the focus is put before Escape, whether it is open]
    const rows = [
      ['the help', () => page.keyboard.press('F1'), () => help.getByRole('button', { name: 'О программе...' }).focus(), () => help.isVisible()],
      ['the help, from its button', () => page.keyboard.press('F1'), () => button(page, 'справка').focus(), () => help.isVisible()],
      ['the timeline', () => page.keyboard.press('Alt+T'), () => button(page, 'Пауза').focus(), () => timeline.isVisible()],
      ['the side list', () => page.keyboard.press('Alt+M'), () => button(programs, 'выгрузить все программы в архив').focus(), () => programs.isVisible()],
      ['the examples', () => page.keyboard.press('Control+E'), async () => {}, () => page.getByRole('menu').isVisible()],
      ['the tasks', async () => {
        await page.keyboard.press('Control+D');
        await page.getByRole('menu').waitFor();
      }, async () => {}, () => page.getByRole('menu').isVisible()],
      ['a task', async () => {
        await button(page, 'задание').click();
        await page.getByRole('menuitem', { name: 'Своя мигалка', exact: true }).click();
        await task.waitFor();
      }, () => task.getByRole('button', { name: 'проверить задание' }).focus(), () => task.isVisible()],
      ['the settings', () => button(page, 'настройки').click(), async () => {}, () => page.getByRole('dialog').isVisible()],
      ['the about box', async () => {
        await page.keyboard.press('F1');
        await help.getByRole('button', { name: 'О программе...' }).click();
      }, async () => {}, () => page.getByRole('dialog').isVisible()],
    ];
    for (const [what, open, focus, isOpen] of rows) {
      await editorOf(page).focus();
      await open();
      await page.waitForTimeout(100);
      assert.equal(await isOpen(), true, `${what} opened`);
      await focus();
      await page.keyboard.press('Escape');
      await page.waitForTimeout(100);
      assert.equal(await isOpen(), false, `${what} closed by Escape`);
      assert.notEqual(await page.evaluate(() => document.activeElement?.tagName), 'BODY', `${what}: the focus stays in the page`);
    }
    assert.equal(await help.isVisible(), true, 'the about box went, the help it came from stays');
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the live region', () => {
  test("says the check's outcome each time, and a console command's, without moving the focus", async () => {
    const { page, context, errors } = await openPage(harness);
    await linkUp(page);
    // The fields that show the same words say nothing themselves.
    assert.equal(await messageOf(page).getAttribute('aria-live'), 'off');
    assert.equal(await page.getByRole('status', { name: 'что сделал шаг' }).getAttribute('aria-live'), 'off');
    assert.equal(await announcer(page).getAttribute('aria-live'), 'polite');
    await page.evaluate(() => {
      const region = document.getElementById('announcer');
      window.__said = [];
      new MutationObserver(() => window.__said.push(region.textContent)).observe(region, { childList: true, characterData: true, subtree: true });
    });
    await typeProgram(page, ['порт_1 = вкл', 'пауза']);
    for (let i = 0; i < 2; ++i) {
      await page.keyboard.press('F5');
      await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check', 4000);
      await page.waitForTimeout(100);
    }
    const said = (await page.evaluate(() => window.__said)).filter((t) => t !== '');
    assert.deepEqual(said, ['>>> без ошибок', '>>> без ошибок']);
    assert.equal(await editorOf(page).evaluate((e) => e === document.activeElement), true, 'the focus stays in the editor');

    // A failed check is said with its line's advice; F3 says the caret line's, which also shows.
    await page.keyboard.press('Control+End');
    await page.keyboard.type('\nпорт_8 = вкл');
    await page.keyboard.press('F5');
    await waitForText(
      announcer(page),
      (t) => t === '[стр.  3] ОШИБКА: команда. порты: порт_1 … порт_7',
      "the check's outcome with its advice",
      4000,
    );
    assert.equal(await messageOf(page).textContent(), '[стр.  3] ОШИБКА: команда', "the field shows the check's words");
    const mark = editorOf(page).locator('.qv-advice-error');
    await mark.first().waitFor();
    assert.equal(await mark.first().getAttribute('title'), 'ОШИБКА: команда\nпорты: порт_1 … порт_7');
    await page.keyboard.press('F3');
    await waitForText(announcer(page), (t) => t === 'строка 3: ОШИБКА: команда. порты: порт_1 … порт_7', 'F3');
    assert.equal(await messageOf(page).textContent(), 'строка 3: ОШИБКА: команда. порты: порт_1 … порт_7');
    await page.keyboard.press('Control+Home');
    await page.keyboard.press('F3');
    await waitForText(announcer(page), (t) => t === 'строка 1: замечаний нет', 'F3 on a sound line');
    await page.keyboard.press('Control+End');

    // The failed line gone again (its text, then its line end).
    await page.keyboard.press('Shift+Home');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('F5');
    await waitForText(messageOf(page), (t) => t.includes('без ошибок'), 'the check again', 4000);
    await page.keyboard.press('F8');
    await waitForText(announcer(page), (t) => t === 'загрузка программы...ОК', 'the upload');
    await page.keyboard.press('F10');
    await page.keyboard.type('реле_1 = вкл');
    await page.keyboard.press('Enter');
    await waitForText(announcer(page), (t) => t === '>>выполняю...  OK', 'the console');
    assert.equal(await page.getByRole('textbox', { name: 'консоль' }).evaluate((e) => e === document.activeElement), true);
    // The link's blinking and its count are never said.
    const all = await page.evaluate(() => window.__said);
    assert.ok(!all.some((t) => /I\/O count/.test(t)), all.join(' | '));
    assert.deepEqual(errors, []);
    await context.close();
  });
});

describe('the browser zoom', () => {
  // A 1280 × 800 window at the browser's zoom: the page's CSS pixels are fewer, each drawn larger.
  const zooms = [
    [1.5, { width: Math.round(1280 / 1.5), height: Math.round(800 / 1.5) }],
    [2, { width: 1280 / 2, height: 800 / 2 }],
  ];
  for (const [zoom, viewport] of zooms) {
    test(`at ${zoom * 100} % no text is cut or runs into another`, async () => {
      const context = await harness.browser.newContext({ viewport, deviceScaleFactor: zoom });
      await context.addInitScript(visitedBefore);
      const page = await context.newPage();
      await page.goto(harness.url);
      await page.waitForSelector('html[data-ready="true"]');
      await linkUp(page);
      await page.keyboard.press('F1');
      await page.keyboard.press('Alt+T');
      await page.waitForTimeout(300);
      const faults = await page.evaluate(() => {
        // The elements that hold text of their own and are seen; the editor's lines and the help's
        // pages scroll in their own boxes, and a text field's value is its own.
        const skip = (e) => e.closest('.cm-content, .help-text, textarea, select, option, .visually-hidden, .timeline-values');
        const texts = [...document.querySelectorAll('body *')].filter((e) => {
          if (skip(e) || !e.checkVisibility({ visibilityProperty: true })) return false;
          // Text kept for screen readers only, clipped out of sight.
          for (let up = e; up && up !== document.body; up = up.parentElement)
            if (getComputedStyle(up).clipPath !== 'none') return false;
          return [...e.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== '');
        });
        const faults = [];
        const rects = new Map();
        for (const e of texts) {
          const label = `${e.tagName.toLowerCase()}.${e.className} "${e.textContent.trim().slice(0, 30)}"`;
          if (e.scrollWidth > e.clientWidth + 1 && getComputedStyle(e).display !== 'inline') faults.push(`cut: ${label} ${e.scrollWidth} > ${e.clientWidth}`);
          const range = document.createRange();
          range.selectNodeContents(e);
          rects.set(e, [range.getBoundingClientRect(), label]);
        }
        const list = [...rects];
        for (let i = 0; i < list.length; ++i)
          for (let j = i + 1; j < list.length; ++j) {
            const [a, [ra, la]] = list[i];
            const [b, [rb, lb]] = list[j];
            if (a.contains(b) || b.contains(a)) continue;
            const x = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
            const y = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
            if (x > 1 && y > 1) faults.push(`overlap: ${la} and ${lb}`);
          }
        return faults;
      });
      assert.deepEqual(faults, []);
      await context.close();
    });
  }
});
