// Which sides the computer plays.

import type { Side } from '../../board/rules/model';

export interface EngineSides {
  red: boolean;
  black: boolean;
}

export const DEFAULT_ENGINE_SIDES: Readonly<EngineSides> = Object.freeze({ red: false, black: true });

export function isEngineSide(sides: EngineSides, side: Side): boolean {
  return side === 'red' ? sides.red : sides.black;
}

export function hasExclusiveHumanSide(sides: EngineSides): boolean {
  return sides.red !== sides.black;
}

export function primaryHumanSide(sides: EngineSides): Side {
  if (sides.black && !sides.red) return 'red';
  if (sides.red && !sides.black) return 'black';
  return 'red';
}

export function toggleEngineSide(sides: EngineSides, side: Side): EngineSides {
  return side === 'red' ? { ...sides, red: !sides.red } : { ...sides, black: !sides.black };
}

export function engineSidesFromHumanSide(human: Side): EngineSides {
  return { red: human !== 'red', black: human !== 'black' };
}
