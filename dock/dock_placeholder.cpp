namespace ql {}
