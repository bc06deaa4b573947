# bash completion for vexmo-cli: the designs, their options and the options' values.

_vexmo_cli()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # bash splits "--format=csv" at the "=" into three words.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi
    COMPREPLY=()

    if ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W "between-subjects within-subjects split-plot
            latin-square check report --help --version" -- "$cur")
        return
    fi

    local values=
    case $prev in
    --format)
        values="listing csv wide-csv json trials-json xlsx"
        [[ ${COMP_WORDS[1]} == report ]] && values="html pdf"
        ;;
    --symbols) values="letters numbers" ;;
    --method) values="cyclic uniform balanced" ;;
    --order) values="random latin balanced" ;;
    --output | --from)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --per-participant)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --participants | --size | --seed | --variable | --between | --within | --total | --stratum | \
        --block-sizes)
        return
        ;;
    esac
    if [[ -n $values ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$values" -- "$cur")
        return
    fi

    # report takes a design and its options, or --from FILE, beside its own options.
    local design=${COMP_WORDS[1]} report=
    if [[ $design == report ]]; then
        report="--from --format --output --seed"
        design=
        ((COMP_CWORD > 2)) && design=${COMP_WORDS[2]}
        if ((COMP_CWORD == 2)) || [[ $design == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "between-subjects within-subjects split-plot
                latin-square $report --help --version" -- "$cur")
            return
        fi
    fi

    local options
    case $design in
    between-subjects) options="--participants --variable --total --stratum --block-sizes" ;;
    within-subjects) options="--participants --variable --order" ;;
    split-plot) options="--participants --between --within --order" ;;
    latin-square) options="--size --symbols --method" ;;
    check)
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help" -- "$cur")
        else
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return
        ;;
    *) return ;;
    esac
    mapfile -t COMPREPLY < <(compgen -W "$options --seed
        ${report:---output --format --safe-names --per-participant --bom --quiet} --help --version" \
        -- "$cur")
}

complete -F _vexmo_cli vexmo-cli
