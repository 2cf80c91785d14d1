# Bash completion for lynxvale: the option words, and file names where an option takes a file.
_lynxvale() {
  local at=1 option=
  # The words are read as lynxvale reads them: an option that takes an argument takes the next.
  while ((at < COMP_CWORD)); do
    case ${COMP_WORDS[at]:0:1} in
      [cCdDiIlLmMoOrR])
        ((at + 1 == COMP_CWORD)) && option=${COMP_WORDS[at]:0:1}
        ((at += 2))
        ;;
      *) ((at += 1)) ;;
    esac
  done
  local word=${COMP_WORDS[COMP_CWORD]}
  case $option in
    [dDiIlLoO]) mapfile -t COMPREPLY < <(compgen -f -- "$word") ;;
    [cCmMrR]) COMPREPLY=() ;;
    *) mapfile -t COMPREPLY < <(compgen -W "b c d f h i l m o p q r v --help --version" -- "$word") ;;
  esac
}
complete -o filenames -F _lynxvale lynxvale
