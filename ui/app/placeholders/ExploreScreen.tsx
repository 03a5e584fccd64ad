// The about tab: the settings and about screen.
export { AboutScreen as default } from '../settings/AboutScreen';
