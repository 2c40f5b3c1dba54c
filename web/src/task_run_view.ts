// Where the task panel meets the timeline: the timeline (timeline.ts) offers to show a task's run, and
// the panel asks for it, neither knowing how the other is built.
import type { CheckVerdict, LessonTask } from './core_types';

export interface TaskRunView {
  // The timeline open on the run of the task's last verdict at the moment of its check `index` (check,
  // as the verdict gave it), marked; false when that check has no moment (never judged).
  show(task: LessonTask, index: number, check: CheckVerdict): boolean;
  // The board's own record again, live (nothing when it shows it already).
  back(): void;
}

let offered: TaskRunView | undefined;

export function offerTaskRunView(view: TaskRunView): void {
  offered = view;
}

export function taskRunView(): TaskRunView | undefined {
  return offered;
}
