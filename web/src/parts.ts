// The page's further parts, each started once the editor and the files work: the board's view (the
// session, the monitor panel, run control, the console, the serial link), the lesson tasks, and the
// links that carry a program.
import { startBoard } from './board';
import type { PageContext } from './context';
import { startShare } from './share';
import { startTask } from './task';

export type PagePart = (ctx: PageContext) => void | Promise<void>;

export const parts: PagePart[] = [startBoard, startTask, startShare];
