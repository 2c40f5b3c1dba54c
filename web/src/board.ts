// The board's view: the session (opened on the page's own virtual board, or on a serial port the
// browser granted), the monitor panel with run control, the status bar, the upload, the console and
// the virtual board's own panel.
import { afterOpening, exclusive, opening, page, setAction } from './actions';
import { announce } from './announcer';
import { startConsole } from './console';
import type { PageContext } from './context';
import { askUseVirtualBoard, showMessageBox } from './dialogs';
import { MonitorPanel, StatusBar, refreshMs } from './monitor';
import { connectSerial, reuseGrantedPort } from './serial';
import { RunControlButton } from './core_types';
import { BoardSession } from './session';
import { startRun } from './run';
import { StepBar } from './step';
import { serialPortName, virtualPortName, type PortChoice } from './settings';
import { openSettingsDialog } from './settings_dialog';
import { boardTexts, virtualBoardTexts } from './texts';
import { startTimeline } from './timeline';
import { VirtualBoardPanel } from './virtual_board';

export async function startBoard(ctx: PageContext): Promise<void> {
  const statusBar = new StatusBar(ctx.slots.statusBar);
  // While a real board is the port (open or not), the page's own board is one click away, where its
  // panel stands when it is on the line.
  const backToVirtual = document.createElement('button');
  backToVirtual.type = 'button';
  backToVirtual.className = 'use-virtual-board';
  backToVirtual.textContent = boardTexts.useVirtualBoard;
  backToVirtual.hidden = true;
  // While the page starts on a granted port, the session's message about a port that did not open is
  // held back and shown with the offer of the page's own board.
  let startFailure: string | undefined;
  let starting = false;
  const session = BoardSession.start(ctx.core, {
    portState: (name, state) => {
      statusBar.showPort(name, state);
      backToVirtual.hidden = name === virtualPortName;
    },
    beep: () => {},
    messageBox: (text) => {
      if (starting) startFailure = text;
      else void showMessageBox(text);
    },
    eepromError: () => ctx.message.show(boardTexts.eepromError, ctx.message.colour()),
    portReopened: () => {},
  });
  const monitor = new MonitorPanel(ctx.slots.monitor, session, ctx.core);
  // The board's mute is kept with the settings; where the browser does not keep it, it holds for this
  // visit, and the pupil is told.
  const board = new VirtualBoardPanel(ctx.slots.monitor, session, ctx.core, {
    muted: ctx.settings.read().boardMuted,
    muteChanged: (boardMuted) => {
      if (ctx.settings.write({ ...ctx.settings.read(), boardMuted })) return;
      const text = virtualBoardTexts.muteNotStored(boardMuted);
      ctx.message.show(text, 'red');
      announce(text);
    },
  });
  ctx.slots.monitor.append(backToVirtual);
  const steps = new StepBar(ctx.slots.step, ctx, session, () => imageLines, { monitor, board });
  stepBar = steps;
  const refresh = () => {
    steps.tick(); // first: a run that stopped at a mark shows Стоп down in this refresh
    const m = session.monitor();
    monitor.show(m);
    statusBar.showLink(m, new Date());
    board.show(m.virtualBoard);
    ctx.editor.markRunningLine(runningLine(ctx, m));
  };
  ctx.editor.onBreakpointsChanged = () => steps.applyBreakpoints();
  // Старт or в Исходное clears what the last step marked.
  monitor.onRunControl = (button) => {
    if (button !== RunControlButton.Stop) steps.clear();
  };
  refresh();
  setInterval(refresh, refreshMs);
  startConsole(ctx, session);
  startTimeline(ctx, session);

  setAction('upload', () => upload(ctx, session));
  // Старт from the run key clears what the last step marked, as a press of Старт does.
  startRun(ctx, session, { starting: () => steps.clear(), uploadShown: () => uploadShown(ctx) });
  // A board on a serial port, once opened, is the port the next visit starts on.
  const choosePort = async (portName: PortChoice) => {
    const settings = ctx.settings.read();
    if (settings.portName !== portName) ctx.settings.write({ ...settings, portName });
  };
  // A port the school fixed is not left by the connect button or the way back either: the lock means
  // the board, not only the settings dialog's box.
  const portFixed = (wanted: PortChoice) => {
    if (!ctx.settings.locked().has('portName') || ctx.settings.read().portName === wanted) return false;
    ctx.message.show(boardTexts.portFixed, 'red');
    announce(boardTexts.portFixed);
    return true;
  };
  const connect = async () => {
    if (portFixed(serialPortName)) return false;
    // Whatever board answers there holds no image of ours yet.
    if (!(await connectSerial(ctx, session, () => void choosePort(serialPortName)))) return false;
    ctx.view.program.boardChanged();
    return true;
  };
  setAction('connect', () => void connect());
  // Chosen as in the settings: the next visit starts on it too. Shown as soon as the real port is,
  // while its opening (the link's first answers) may still run: a click then waits for its end rather
  // than being dropped.
  backToVirtual.addEventListener('click', async () => {
    if (portFixed(virtualPortName)) return;
    await afterOpening();
    await opening(() => session.openPort(virtualPortName));
    ctx.view.program.boardChanged();
    await choosePort(virtualPortName);
  });
  // The settings dialog works in the console too; a changed port is opened at once, as the desktop's.
  setAction('settings', async () => {
    const before = ctx.settings.read();
    const saved = await openSettingsDialog(
      ctx.core.editorColours(),
      before,
      (s) => ctx.settings.write(s),
      (background, text) => ctx.core.lowContrastText(background, text),
      (name) => ctx.core.cleanPupilName(name),
      { locked: ctx.settings.locked(), why: ctx.core.classroomTexts().fixedBySchool },
    );
    ctx.applySettings();
    if (!saved || saved.portName === before.portName) return;
    if (saved.portName === serialPortName) {
      if (!(await connect())) await choosePort(before.portName);
    } else {
      await opening(() => session.openPort(virtualPortName));
      ctx.view.program.boardChanged();
    }
  });
  // The port of the settings: a port granted on an earlier visit is used again without asking; else
  // (and on a first visit) the page's own board. The page is usable meanwhile, as the desktop shows its
  // window before its link starts: the check needs no link, and the session drops an upload or a
  // console command until the opening has ended.
  // A granted port that does not open says why, with the link down, and offers the page's own board in
  // one click; the page never goes over to it by itself (an upload would reach the wrong board).
  void (async () => {
    const onSerial = ctx.settings.read().portName === serialPortName;
    starting = onSerial;
    const granted = onSerial ? await reuseGrantedPort(ctx, session) : 'none';
    starting = false;
    if (granted === 'none') await session.openPort(virtualPortName);
    if (granted !== 'failed') return;
    if (await askUseVirtualBoard(startFailure ?? '')) {
      await session.openPort(virtualPortName);
      ctx.view.program.boardChanged();
    }
  })();
}

// The same question has the same answer: the core is asked again only when something it is asked about
// changed, not at every refresh with the image's line table copied into it each time.
let lineAsked: { key: string; lines: Uint16Array<ArrayBufferLike>; line: number } | undefined;

// The line of the step the board's program is at (the core's rule, as the window's); 0: none.
function runningLine(ctx: PageContext, m: ReturnType<BoardSession['monitor']>): number {
  const uploaded = ctx.view.program.isUploaded();
  const key = `${m.runState} ${m.step} ${m.linkUp} ${uploaded}`;
  if (lineAsked?.key !== key || lineAsked.lines !== imageLines)
    lineAsked = { key, lines: imageLines, line: ctx.core.runningLine(m.runState, m.step, m.linkUp, uploaded, imageLines) };
  return lineAsked.line;
}

let imageLines: Uint16Array<ArrayBufferLike> = new Uint16Array(0); // the source line of every word uploaded last
let stepBar: StepBar | undefined;

async function upload(ctx: PageContext, session: BoardSession): Promise<void> {
  if (page.consoleMode) return;
  await exclusive(async () => {
    const text = ctx.editor.text();
    if (ctx.view.program.checkUpload(text) !== 'ready') {
      await showMessageBox(boardTexts.notChecked);
      return;
    }
    const shown = uploadShown(ctx);
    if (session.monitor().linkUp) ctx.message.show(boardTexts.uploading, 'blue');
    const answer = await session.upload();
    if (answer === undefined) return;
    if (answer !== 'noLink') ctx.view.program.uploadEnded(answer.endsWith('loaded'), text);
    await shown(answer);
  });
}

// What an upload comes to, shown as F8 shows it, the document told already: made as the upload
// begins, with the image it sends and the message it would give back to if the board does not answer.
function uploadShown(ctx: PageContext): (answer: string) => Promise<void> {
  const previous = ctx.message.text();
  const previousColour = ctx.message.colour();
  const lines = ctx.view.program.imageLines();
  return async (answer) => {
    if (answer === 'noLink') {
      ctx.message.show(previous, previousColour);
      await showMessageBox(boardTexts.noLink);
      return;
    }
    const loaded = answer.endsWith('loaded');
    imageLines = lines;
    if (loaded) stepBar?.uploaded();
    ctx.message.show(loaded ? boardTexts.uploaded : boardTexts.uploadFailed, loaded ? 'green' : 'red');
    announce(loaded ? boardTexts.uploaded : boardTexts.uploadFailed);
    ctx.view.update();
  };
}
