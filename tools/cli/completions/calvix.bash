# bash completion for calvix; tests/cli checks that it offers every command and option, and no other.
_calvix()
{
    local cur prev words cword
    _init_completion || return

    local commands="providers config categories search show download vote comments comment me cache privatedata install installed updates update uninstall open"
    local globals="--provider-file --provider --user --password-file --timeout --cacert --no-cache --offline --json --verbose --help -h --version"

    case $prev in
        --provider-file | --password-file | --cacert | -o | --output)
            _filedir
            return
            ;;
        --provider | --user | --timeout | --page | --pagesize | --category | --item)
            return
            ;;
        --to)
            _filedir -d
            return
            ;;
        --sort)
            COMPREPLY=($(compgen -W "new alpha high down" -- "$cur"))
            return
            ;;
    esac

    local i command=
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --provider-file | --provider | --user | --password-file | --timeout | --cacert) ((i++)) ;;
            -*) ;;
            *) command=${words[i]}; break ;;
        esac
    done

    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$globals" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        fi
        return
    fi

    local options=
    case $command in
        search) options="--category --user --sort --page --pagesize" ;;
        comments) options="--page --pagesize" ;;
        download) options="--item --output -o --force" ;;
        install) options="--item --to" ;;
        update) options="--all" ;;
        open) options="--to" ;;
        cache) [[ $cur != -* ]] && COMPREPLY=($(compgen -W "clear" -- "$cur")) && return ;;
        privatedata) [[ $i -eq $((cword - 1)) ]] && COMPREPLY=($(compgen -W "get set" -- "$cur")) && return ;;
    esac
    [[ $cur == -* ]] && COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
}
complete -F _calvix calvix
